#include "Assets/PngDecoder.h"

#include "Debug/Logger.h"
#include "FileSystem/BinarySerializer.h"
#include "Platform/LargeBuffer.h"

#include <cstring>
#include <zlib.h>

namespace AssetManager
{
namespace
{
const char* kCategory = "AssetManager";

// The chunk length limit of the PNG format; a longer length would also turn into a backwards skip.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
// IDAT data are read in pieces of this size, so a chunk that claims more than the file holds ends in
// the short read before much memory is taken.
constexpr uint32_t kIdatPiece = 1u << 20;
// Deflate cannot expand one byte of input to more than 1032 bytes of output.
constexpr uint64_t kMaxInflateRatio = 1032;

bool IsType(const char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

bool IsSilentAncillary(const char* type)
{
    static const char* const kKnown[] = {"gAMA", "cHRM", "iCCP", "pHYs", "tEXt",
                                         "tIME", "sRGB", "iTXt", "bKGD"};
    for (const char* known : kKnown)
    {
        if (IsType(type, known))
            return true;
    }
    return false;
}

// Skips a chunk's data and its CRC; length is at most kMaxChunkLength.
void SkipChunk(FileSystem::BinarySerializer& reader, uint32_t length)
{
    reader.Skip(static_cast<int32_t>(length));
    reader.Skip(4);
}

std::string ZlibResultName(int code)
{
    switch (code)
    {
    case Z_VERSION_ERROR:
        return "Version error";
    case Z_BUF_ERROR:
        return "Buffer error";
    case Z_MEM_ERROR:
        return "Memory error";
    case Z_DATA_ERROR:
        return "Data error";
    case Z_STREAM_ERROR:
        return "Stream error";
    case Z_ERRNO:
        return "Errno";
    case Z_OK:
        return "OK";
    case Z_STREAM_END:
        return "Stream end";
    case Z_NEED_DICT:
        return "Need dictionary";
    default:
        return "Unknown error: " + std::to_string(code);
    }
}

bool ReadIdat(FileSystem::BinarySerializer& reader, PngImage& image, uint32_t length)
{
    if (image.idat.size() + length > UINT32_MAX)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "Failed to decompress png data: data too big!");
        return false;
    }
    if (image.idat.capacity() == 0)
    {
        // Room for the rest of the file at the first IDAT, so the array is not copied as it grows. This is
        // bounded by the real file, not by any length it claims.
        const int32_t position = reader.Tell();
        reader.Seek(0, 2);
        const int32_t end = reader.Tell();
        reader.Seek(position, 0);
        if (position >= 0 && end > position)
        {
            image.idat.reserve(static_cast<size_t>(end - position));
            Platform::AdviseLargeBuffer(image.idat.data(), image.idat.capacity());
        }
    }
    while (length > 0)
    {
        uint32_t piece = length < kIdatPiece ? length : kIdatPiece;
        size_t used = image.idat.size();
        image.idat.resize(used + piece);
        reader.Read(image.idat.data() + used, piece);
        length -= piece;
    }
    reader.Skip(4);
    return true;
}
} // namespace

std::shared_ptr<Graphics::Bitmap> LoadPNG(FileSystem::BinarySerializer& reader, const std::string& name)
{
    static const unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

    reader.SetSwapBytes(1);
    unsigned char signature[8];
    reader.Read(signature, sizeof signature);
    if (std::memcmp(signature, kSignature, sizeof signature) != 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "PNG file has invalid header");
        return nullptr;
    }

    PngImage image;
    bool headerSeen = false;
    for (;;)
    {
        uint32_t length = reader.ReadU32();
        char type[4];
        reader.Read(type, sizeof type);
        const std::string typeText(type, sizeof type);
        if (length > kMaxChunkLength)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error,
                              "PNG file has invalid chunk length: " + std::to_string(length));
            return nullptr;
        }

        if (IsType(type, "IHDR"))
        {
            if (headerSeen)
                Debug::LogMessage(kCategory, Debug::Level::Warning, "PNG file has multiple header chunks");
            if (length != 13)
                Debug::LogMessage(kCategory, Debug::Level::Warning,
                                  "PNG file has unknown header size: " + std::to_string(length));
            headerSeen = true;
            if (!PngReadHeader(reader, image))
                return nullptr;
            // The 13 header bytes are read whatever the length says; the walk goes on after the chunk's
            // declared data, so a header of another size does not put the reader out of step.
            reader.Skip(static_cast<int32_t>(length) - 13);
            reader.Skip(4);
        }
        else if (!headerSeen)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error,
                              "PNG file does not start with a header chunk, instead found: " + typeText);
            return nullptr;
        }
        else if (IsType(type, "IEND"))
        {
            SkipChunk(reader, length);
            break;
        }
        else if (IsType(type, "IDAT"))
        {
            if (!ReadIdat(reader, image, length))
                return nullptr;
        }
        else if (IsType(type, "PLTE"))
        {
            if (length % 3 == 0 && length <= sizeof image.palette)
            {
                reader.Read(image.palette, length);
                reader.Skip(4);
            }
            else
            {
                Debug::LogMessage(kCategory, Debug::Level::Error,
                                  "PNG file has invalid palette size: " + std::to_string(length));
                SkipChunk(reader, length);
            }
        }
        else if (type[0] >= 'A' && type[0] <= 'Z')
        {
            Debug::LogMessage(kCategory, Debug::Level::Error,
                              "PNG file has unknown critical chunk: " + typeText);
            SkipChunk(reader, length);
        }
        else
        {
            if (!IsSilentAncillary(type))
                Debug::LogMessage(kCategory, Debug::Level::Debug, "Ignoring unknown PNG chunk " + typeText);
            SkipChunk(reader, length);
        }
    }

    if (!PngDecompress(image))
        return nullptr;
    return std::make_shared<Graphics::Bitmap>(image.width, image.height, std::move(image.pixels), name);
}

bool PngReadHeader(FileSystem::BinarySerializer& reader, PngImage& image)
{
    image.width = reader.ReadU32();
    image.height = reader.ReadU32();
    image.bitDepth = reader.ReadU8();
    if (image.bitDepth != 8)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has unsupported bit depth: " + std::to_string(image.bitDepth));
        return false;
    }
    image.colourType = reader.ReadU8();
    if (image.colourType != 2 && image.colourType != 6)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has unsupported colour type of:" + std::to_string(image.colourType));
        return false;
    }
    image.compression = reader.ReadU8();
    if (image.compression != 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has unknown compression method: " + std::to_string(image.compression));
        return false;
    }
    image.filter = reader.ReadU8();
    if (image.filter != 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has unknown filter method: " + std::to_string(image.filter));
        return false;
    }
    image.interlace = reader.ReadU8();
    if (image.interlace != 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has unsupported interlace method: " + std::to_string(image.interlace));
        return false;
    }
    if (image.width == 0 || image.height == 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG has invalid image size: " + std::to_string(image.width) + "x" +
                              std::to_string(image.height));
        return false;
    }
    image.bytesPerPixel = image.colourType == 2 ? 3 : 4;
    image.rowSize = static_cast<uint64_t>(image.bytesPerPixel) * image.width + 1;
    image.addAlpha = image.bytesPerPixel < 4 ? 1 : 0;
    return true;
}

bool PngDecompress(PngImage& image)
{
    const uint64_t inflatedSize = image.rowSize * image.height;
    const uint64_t outputSize = static_cast<uint64_t>(image.width) * image.height * 4;
    if (image.rowSize > UINT32_MAX || inflatedSize > UINT32_MAX || image.idat.size() > UINT32_MAX ||
        outputSize > UINT32_MAX)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "Failed to decompress png data: data too big!");
        return false;
    }
    // A header whose rows the compressed data cannot possibly hold (deflate's best ratio is 1032:1) is
    // refused before the buffers are allocated, so a few bytes cannot claim gigabytes.
    if (inflatedSize / kMaxInflateRatio > image.idat.size())
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "PNG image data is too short: " + std::to_string(image.idat.size()) +
                              " compressed bytes for " + std::to_string(image.height) + " rows");
        return false;
    }

    auto inflated = std::make_unique_for_overwrite<uint8_t[]>(inflatedSize);
    // Both large buffers are written once from start to end; huge pages save most of their page faults.
    Platform::AdviseLargeBuffer(inflated.get(), inflatedSize);
    uLongf inflatedLength = static_cast<uLongf>(inflatedSize);
    int result = uncompress(inflated.get(), &inflatedLength, image.idat.data(), image.idat.size());
    if (result != Z_OK)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Failed to decompress png data: " + ZlibResultName(result));
        return false;
    }
    // Data that inflate to fewer rows than the header says are not refused: the missing rows are zero
    // (filter type None, all bytes 0).
    if (inflatedLength < inflatedSize)
        std::memset(inflated.get() + inflatedLength, 0, inflatedSize - inflatedLength);

    image.pixels = std::make_unique_for_overwrite<uint8_t[]>(outputSize);
    Platform::AdviseLargeBuffer(image.pixels.get(), outputSize);
    const uint64_t outputRowSize = static_cast<uint64_t>(image.width) * 4;
    const uint8_t* previous = nullptr;
    for (uint64_t y = 0; y < image.height; ++y)
    {
        uint8_t* output = image.pixels.get() + y * outputRowSize;
        if (!PngUnfilterRow(inflated.get() + y * image.rowSize, previous, output, image.rowSize,
                            image.bytesPerPixel))
            return false;
        previous = output;
    }
    return true;
}
} // namespace AssetManager
