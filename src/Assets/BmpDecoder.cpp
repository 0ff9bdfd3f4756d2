#include "Assets/BmpDecoder.h"

#include "Debug/Logger.h"
#include "FileSystem/BinarySerializer.h"

#include <cstdint>
#include <vector>

namespace AssetManager
{
namespace
{
const char* kCategory = "AssetManager";

// What the file header and the bitmap header say.
struct BmpHeader
{
    uint32_t pixelOffset = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
};

// The shape of the pixel rows, in the file and in the bitmap.
struct BmpRows
{
    int64_t width = 0;
    int64_t count = 0;
    bool topDown = false;
    uint64_t fileBytes = 0; // one row in the file, padded to 4 bytes
    uint64_t padding = 0;
    uint64_t outputSize = 0; // the whole bitmap, in bytes
};

// Reads the information header's fields after its size; false when the compression is not none.
bool ReadInfoHeader(FileSystem::BinarySerializer& reader, uint32_t headerSize, BmpHeader& header)
{
    if (headerSize > 40)
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "BMP file has unknown file header size :" + std::to_string(headerSize) +
                              ", should be 40");
    header.width = reader.ReadI32();
    header.height = reader.ReadI32();
    header.planes = reader.ReadU16();
    header.bitsPerPixel = reader.ReadU16();
    if (reader.ReadU32() != 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file has unsupported compression method");
        return false;
    }
    return true;
}

// Reads the file header and the core or information header; false when the file is refused.
bool ReadHeader(FileSystem::BinarySerializer& reader, BmpHeader& header)
{
    reader.SetSwapBytes(0);
    uint8_t magic[2];
    reader.Read(magic, sizeof magic);
    if (magic[0] != 'B' || magic[1] != 'M')
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file has invalid header value");
        return false;
    }
    reader.Skip(8);
    header.pixelOffset = reader.ReadU32();
    const uint32_t headerSize = reader.ReadU32();
    if (headerSize < 12)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file header is too small");
        return false;
    }
    if (headerSize == 12)
    {
        header.width = reader.ReadU16();
        header.height = reader.ReadU16();
        header.planes = reader.ReadU16();
        header.bitsPerPixel = reader.ReadU16();
        return true;
    }
    if (headerSize < 40)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has to small a file header: " + std::to_string(headerSize) +
                              ", should be >=40");
        return false;
    }
    return ReadInfoHeader(reader, headerSize, header);
}

// Checks the planes, depth and size the header gives and works out the rows; false when refused.
bool ValidateHeader(const BmpHeader& header, BmpRows& rows)
{
    if (header.planes != 1)
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has invalid number of colour planes " + std::to_string(header.planes) +
                              ", should be 1");
    if (header.bitsPerPixel != 24)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has unsupported bit-depth " + std::to_string(header.bitsPerPixel));
        return false;
    }

    // Heights are 64-bit here, so the row count of INT_MIN does not overflow.
    rows.width = header.width;
    rows.topDown = header.height < 0;
    rows.count = rows.topDown ? -header.height : header.height;
    if (rows.width < 1 || rows.count < 1)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has invalid size: " + std::to_string(header.width) + "x" +
                              std::to_string(header.height));
        return false;
    }
    rows.outputSize = static_cast<uint64_t>(rows.width) * static_cast<uint64_t>(rows.count) * 4;
    if (rows.outputSize > UINT32_MAX)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file is too big: " + std::to_string(rows.width) + "x" +
                              std::to_string(rows.count) + " pixels");
        return false;
    }
    rows.fileBytes = (static_cast<uint64_t>(rows.width) * 24 + 31) / 32 * 4;
    rows.padding = rows.fileBytes - static_cast<uint64_t>(rows.width) * 3;
    return true;
}

// Seeks to the first row; false when the file cannot hold the rows.
bool SeekToRows(FileSystem::BinarySerializer& reader, uint32_t pixelOffset, const BmpRows& rows)
{
    // The file must hold the rows before memory is taken for them: an offset past the end is refused,
    // and rows past the end end in the reader's short read at the end of the file.
    reader.Seek(0, 2);
    const int32_t fileSize = reader.Tell();
    if (fileSize < 0 || pixelOffset > static_cast<uint32_t>(fileSize))
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has pixel data offset past the end of the file: " +
                              std::to_string(pixelOffset));
        return false;
    }
    if (pixelOffset + rows.fileBytes * static_cast<uint64_t>(rows.count) - rows.padding >
        static_cast<uint64_t>(fileSize))
    {
        // Positioned at the end of the file: this read raises the reader's "Unexpected end of file".
        reader.ReadU8();
        return false;
    }
    reader.Seek(static_cast<int32_t>(pixelOffset), 0);
    return true;
}

// Reads the blue, green, red rows into RGBA pixels, top row first.
std::unique_ptr<uint8_t[]> ReadRows(FileSystem::BinarySerializer& reader, const BmpRows& rows)
{
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(rows.outputSize);
    std::vector<uint8_t> fileRow(static_cast<size_t>(rows.width) * 3);
    const uint64_t outputRowSize = static_cast<uint64_t>(rows.width) * 4;
    for (int64_t r = 0; r < rows.count; ++r)
    {
        const int64_t y = rows.topDown ? r : rows.count - 1 - r;
        uint8_t* output = pixels.get() + static_cast<uint64_t>(y) * outputRowSize;
        // One read per row of blue, green, red triples.
        reader.Read(fileRow.data(), fileRow.size());
        const uint8_t* input = fileRow.data();
        for (int64_t x = 0; x < rows.width; ++x)
        {
            output[0] = input[2];
            output[1] = input[1];
            output[2] = input[0];
            output[3] = 255;
            input += 3;
            output += 4;
        }
        reader.Skip(static_cast<int32_t>(rows.padding));
    }
    return pixels;
}
} // namespace

std::shared_ptr<Graphics::Bitmap> LoadBMP(FileSystem::BinarySerializer& reader, const std::string& name)
{
    BmpHeader header;
    if (!ReadHeader(reader, header))
        return nullptr;
    BmpRows rows;
    if (!ValidateHeader(header, rows) || !SeekToRows(reader, header.pixelOffset, rows))
        return nullptr;
    auto pixels = ReadRows(reader, rows);
    return std::make_shared<Graphics::Bitmap>(static_cast<uint32_t>(rows.width),
                                              static_cast<uint32_t>(rows.count), std::move(pixels), name);
}
} // namespace AssetManager
