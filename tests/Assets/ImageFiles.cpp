/*
 * Builds PNG and BMP files in memory from generated pixels, and decodes PNGs with libpng as an
 * independent reference. MakePng drives the PNG path: FilterRows turns pixels into filtered
 * scanlines, Compress deflates them, and AppendChunk frames the pieces with length and CRC.
 * MakeBmp writes its header and padded rows directly, using the little-endian helpers for the
 * header fields. Finished byte vectors can then go behind a stdio stream with OpenBytes or onto
 * disk with WriteFile. The builders keep no state between calls, so equal arguments give equal
 * bytes.
 */
#include "Assets/ImageFiles.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace TestSupport
{
void PutU16LE(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32LE(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Highest byte first, as PNG stores its integers: 5 becomes 00 00 00 05.
void PutU32BE(Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

RawImage MakeImage(uint32_t width, uint32_t height, int channels, uint32_t seed)
{
    RawImage image{width, height, channels, {}};
    image.data.resize(static_cast<size_t>(width) * height * channels);
    // Unsigned arithmetic wraps, so the sequence is well defined and the same on every platform;
    // the + 1 keeps seed 0 from starting at state 0.
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                // The state advances for every byte, smooth half included, so a noise value
                // depends only on the seed and its position in the data.
                state = state * 1664525u + 1013904223u;
                // Each channel has its own slope: x = 1, y = 2, c = 1, seed = 9 gives 14 + 6 + 9 =
                // 29. The mask makes the gradient wrap at 256.
                uint32_t smooth = (x * (c + 1) * 7 + y * 3 + seed) & 0xFF;
                uint32_t noise = state >> 24;
                // Left half smooth gradients, right half noise: both predictor branches get used.
                uint8_t value = static_cast<uint8_t>(x < width / 2 ? smooth : noise);
                image.data[(static_cast<size_t>(y) * width + x) * channels + c] = value;
            }
        }
    }
    return image;
}

Bytes ToRgba(const RawImage& image)
{
    Bytes rgba;
    rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (size_t i = 0; i < image.data.size(); i += image.channels)
    {
        for (int c = 0; c < image.channels; ++c)
            rgba.push_back(image.data[i + c]);
        if (image.channels == 3)
            rgba.push_back(255);
    }
    return rgba;
}

Bytes PngSignature()
{
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
}

// The length field counts the data alone, while the CRC covers type and data but not the length.
// That is why the two are joined in one buffer first.
void AppendChunk(Bytes& file, const std::string& type, const Bytes& data)
{
    PutU32BE(file, static_cast<uint32_t>(data.size()));
    Bytes typeAndData(type.begin(), type.end());
    typeAndData.insert(typeAndData.end(), data.begin(), data.end());
    file.insert(file.end(), typeAndData.begin(), typeAndData.end());
    PutU32BE(file,
             static_cast<uint32_t>(crc32(0, typeAndData.data(), static_cast<uInt>(typeAndData.size()))));
}

Bytes IhdrData(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, uint8_t compression,
               uint8_t filter, uint8_t interlace)
{
    Bytes data;
    PutU32BE(data, width);
    PutU32BE(data, height);
    data.insert(data.end(), {bitDepth, colourType, compression, filter, interlace});
    return data;
}

namespace
{
// Picks whichever neighbour is closest to a + b - c. The order of the tests settles ties as left,
// above, upper left; a decoder must break them the same way or the rows come out different.
int Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a);
    int pb = std::abs(p - b);
    int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}
} // namespace

// filterOfRow must not be empty, since its size is the divisor that picks a row's filter. An
// unknown type is written as it stands with predictor 0, which leaves the row bytes unchanged.
Bytes FilterRows(const RawImage& image, const std::vector<uint8_t>& filterOfRow)
{
    const size_t stride = static_cast<size_t>(image.width) * image.channels;
    const int bpp = image.channels;
    Bytes out;
    out.reserve((stride + 1) * image.height);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        const uint8_t type = filterOfRow[y % filterOfRow.size()];
        const uint8_t* row = image.data.data() + y * stride;
        const uint8_t* above = y > 0 ? row - stride : nullptr;
        out.push_back(type);
        for (size_t i = 0; i < stride; ++i)
        {
            // Neighbours come from the unfiltered image, a whole pixel back rather than one byte,
            // and count as 0 outside it.
            int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
            int b = above != nullptr ? above[i] : 0;
            int c = above != nullptr && i >= static_cast<size_t>(bpp) ? above[i - bpp] : 0;
            int predictor = 0;
            switch (type)
            {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = Paeth(a, b, c);
                break;
            default:
                break;
            }
            // The difference is kept modulo 256: 10 - 250 = -240 is stored as 16, and adding 250
            // again gives back 10.
            out.push_back(static_cast<uint8_t>(row[i] - predictor));
        }
    }
    return out;
}

Bytes Compress(const Bytes& data, int level)
{
    // size goes in as the capacity, the worst case for this input, and comes back as the length
    // really used, hence the later resize.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

Bytes MakePng(const RawImage& image, const std::vector<uint8_t>& filterOfRow, int idatChunks)
{
    Bytes file = PngSignature();
    AppendChunk(file, "IHDR", IhdrData(image.width, image.height, 8, image.channels == 3 ? 2 : 6));
    Bytes compressed = Compress(FilterRows(image, filterOfRow));
    // Rounded up, so idatChunks is a maximum: 10 bytes over 3 chunks go 4, 4, 2, and 10 bytes over
    // 64 give ten chunks of 1. It must be positive, and the piece is then at least 1, so the loop
    // advances.
    size_t piece = (compressed.size() + idatChunks - 1) / idatChunks;
    for (size_t start = 0; start < compressed.size(); start += piece)
    {
        size_t end = std::min(compressed.size(), start + piece);
        AppendChunk(file, "IDAT", Bytes(compressed.begin() + start, compressed.begin() + end));
    }
    AppendChunk(file, "IEND", {});
    return file;
}

Bytes MakeBmp(const RawImage& rgb, uint32_t headerSize, bool topDown)
{
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (120 + 31) / 32 * 4 =
    // 16.
    const uint32_t rowBytes = (rgb.width * 24 + 31) / 32 * 4;
    const uint32_t pixelOffset = 14 + headerSize;
    Bytes file{'B', 'M'};
    PutU32LE(file, pixelOffset + rowBytes * rgb.height);
    PutU32LE(file, 0);
    PutU32LE(file, pixelOffset);
    PutU32LE(file, headerSize);
    if (headerSize == 12)
    {
        PutU16LE(file, static_cast<uint16_t>(rgb.width));
        PutU16LE(file, static_cast<uint16_t>(rgb.height));
        PutU16LE(file, 1);
        PutU16LE(file, 24);
    }
    else
    {
        PutU32LE(file, rgb.width);
        // The negative height is stored in two's complement, so 4 rows become 0xFFFFFFFC.
        PutU32LE(file, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(rgb.height)) : rgb.height);
        PutU16LE(file, 1);
        PutU16LE(file, 24);
        PutU32LE(file, 0);
        // 34 bytes are written by now; a 40-byte header ends at 54, so the remaining 20 are zero
        // filled and the pixels start exactly at pixelOffset.
        file.resize(14 + headerSize, 0);
    }
    for (uint32_t r = 0; r < rgb.height; ++r)
    {
        uint32_t y = topDown ? r : rgb.height - 1 - r;
        for (uint32_t x = 0; x < rgb.width; ++x)
        {
            const uint8_t* pixel = &rgb.data[(static_cast<size_t>(y) * rgb.width + x) * 3];
            file.insert(file.end(), {pixel[2], pixel[1], pixel[0]});
        }
        // Non-zero padding, so that a decoder reading it as pixels is caught.
        for (uint32_t p = rgb.width * 3; p < rowBytes; ++p)
            file.push_back(0xEE);
    }
    return file;
}

namespace
{
struct MemoryReader
{
    const Bytes* file;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in DecodeWithLibpng, so the copy
    // below runs only when the bytes exist.
    if (reader->position + count > reader->file->size())
        png_error(png, "read past end");
    std::memcpy(out, reader->file->data() + reader->position, count);
    reader->position += count;
}
} // namespace

bool DecodeWithLibpng(const Bytes& file, uint32_t& width, uint32_t& height, Bytes& rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    // Declared before setjmp, because a jump out of libpng must not skip the destructor of a
    // vector created after it.
    std::vector<png_bytep> rows;
    // Any libpng error lands here. The outputs may be partly filled by then, so they mean
    // something only when true is returned.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow png_set_filler, so that libpng lays out rows with the added alpha byte. The
    // buffer assumes 4 bytes per pixel, which holds for the 8-bit RGB and RGBA files MakePng
    // writes.
    png_read_update_info(png, info);
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The caller has to close the stream, which also removes the temporary file.
std::FILE* OpenBytes(const Bytes& bytes)
{
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr)
        throw std::runtime_error("tmpfile failed");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())
        throw std::runtime_error("fwrite failed");
    std::rewind(stream);
    return stream;
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string WriteFile(const TempDirectory& directory, const std::string& relative, const Bytes& bytes)
{
    std::filesystem::path file = directory.Path() / relative;
    std::filesystem::create_directories(file.parent_path());
    // The stream is closed when the function returns, so the caller can open the path at once.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}
} // namespace TestSupport
