// Decodes one set of PNG images with the engine's decoder and with libpng and prints the time ratio.
// Usage: bench_png [repetitions-scale]
#include "Assets/ImageFiles.h"
#include "Assets/PngDecoder.h"
#include "FileSystem/FileSerializerBinary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
using Clock = std::chrono::steady_clock;

struct Sample
{
    std::string label;
    Bytes file;
    // Width times height; it decides how often the image is decoded.
    size_t pixels;
};

// Both decoders read through a stdio stream over the same bytes in memory.
std::FILE* OpenMemory(const Bytes& file)
{
    // The cast only satisfies the signature: mode "rb" never writes to the buffer. The stream does
    // not copy the bytes, so `file` must outlive it.
    return fmemopen(const_cast<uint8_t*>(file.data()), file.size(), "rb");
}

// Returns the first byte of the result so that the caller has a value that depends on the decode.
// A refused image ends the run, so a quick failure cannot pass as a fast time.
size_t DecodeOurs(const Bytes& file)
{
    FileSystem::FileSerializerBinary reader(OpenMemory(file));
    auto bitmap = AssetManager::LoadPNG(reader, "bench");
    if (!bitmap)
    {
        std::fprintf(stderr, "our decoder refused a benchmark image\n");
        std::exit(1);
    }
    return bitmap->pixels[0];
}

size_t DecodeLibpng(const Bytes& file)
{
    std::FILE* stream = OpenMemory(file);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a fatal error by jumping back here. The branch
    // exits at once and so needs none of the locals set after this point.
    if (setjmp(png_jmpbuf(png)))
    {
        std::fprintf(stderr, "libpng refused a benchmark image\n");
        std::exit(1);
    }
    png_init_io(png, stream);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // RGB rows gain an opaque fourth byte, which makes every pixel 4 bytes wide as the buffer and
    // row pointers below assume. RGBA samples already have that layout.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the filler request and precede the reading of rows, as it puts the requested
    // transformation into effect.
    png_read_update_info(png, info);
    // Like the engine's result: one RGBA array, allocated per decode.
    auto* pixels = new uint8_t[static_cast<size_t>(width) * height * 4];
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(stream);
    size_t first = pixels[0];
    delete[] pixels;
    return first;
}

// The time covers the whole call, including opening the stream and allocating the pixels, for both
// decoders alike. Adding the result to `sink` keeps the decode's work in use.
template <class F> double Seconds(F decode, const Bytes& file, size_t& sink)
{
    auto start = Clock::now();
    sink += decode(file);
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which leaves the minimum of 3 decodes per image.
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    // The decoder logs nothing for these images; a decode that logged would show in the output.
    std::vector<Sample> samples;
    const char* filterNames[] = {"None", "Sub", "Up", "Average", "Paeth"};
    for (uint32_t size : {64u, 256u, 512u, 1024u, 2048u})
    {
        for (int channels : {3, 4})
        {
            // The filter number is PNG's own row filter type and also the index into
            // `filterNames`.
            for (uint8_t filter = 0; filter <= 4; ++filter)
            {
                RawImage image = MakeImage(size, size, channels, size + filter);
                std::string label = std::to_string(size) + "x" + std::to_string(size) +
                                    (channels == 3 ? " RGB  " : " RGBA ") + filterNames[filter];
                // Several IDAT chunks of 64 KiB, as encoders write them.
                Bytes filtered = FilterRows(image, {filter});
                // This compression only measures the size. 200,000 bytes give 3 chunks; anything
                // under 65,536 divides to 0 and is raised to 1.
                size_t chunks = std::max<size_t>(1, Compress(filtered).size() / 65536);
                samples.push_back({label, MakePng(image, {filter}, static_cast<int>(chunks)),
                                   static_cast<size_t>(size) * size});
            }
        }
    }

    size_t sink = 0;
    double totalOurs = 0;
    double totalLibpng = 0;
    std::printf("%-22s %10s %10s %10s %7s\n", "image", "bytes", "ours ms", "libpng ms", "ratio");
    for (const Sample& sample : samples)
    {
        // About 64 megapixels per decoder and image, at least 3 decodes; the fastest decode counts.
        const int repetitions =
            std::max(3, static_cast<int>(scale * 64e6 / static_cast<double>(sample.pixels)));
        double ours = 1e30;
        double libpng = 1e30;
        // At scale 1 a 64x64 image (4,096 pixels) is decoded 15,625 times and a 2048x2048 one 15
        // times. The decoders alternate, so a busy spell on the machine tends to hit both.
        for (int i = 0; i < repetitions; ++i)
        {
            ours = std::min(ours, Seconds(DecodeOurs, sample.file, sink));
            libpng = std::min(libpng, Seconds(DecodeLibpng, sample.file, sink));
        }
        // Sums the fastest times, so the final ratio is one of totals, in which large images weigh
        // more than small ones.
        totalOurs += ours;
        totalLibpng += libpng;
        std::printf("%-22s %10zu %10.3f %10.3f %7.3f\n", sample.label.c_str(), sample.file.size(), ours * 1e3,
                    libpng * 1e3, ours / libpng);
    }
    // Printing `sink` makes the decoded bytes part of the output, so the compiler cannot drop them
    // as unused.
    std::printf("total: ours %.3f ms, libpng %.3f ms, ratio ours/libpng %.3f (checksum %zu)\n",
                totalOurs * 1e3, totalLibpng * 1e3, totalOurs / totalLibpng, sink);
    return 0;
}
