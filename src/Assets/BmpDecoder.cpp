/*
 * Decodes uncompressed 24-bit BMP files into RGBA rows, top row first. The header is read in file
 * order, and an unsupported value is logged and answered with null. Size and file length are
 * checked before the pixel array is allocated, then the rows are converted one by one. Reads past
 * the end raise the reader's exception, so a caller must expect both null and a throw.
 */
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

} // namespace

// The image must begin at position 0 of the reader, because the pixel offset is used as an
// absolute position.
std::shared_ptr<Graphics::Bitmap> LoadBMP(FileSystem::BinarySerializer& reader, const std::string& name)
{
    reader.SetSwapBytes(0);
    uint8_t magic[2];
    reader.Read(magic, sizeof magic);
    if (magic[0] != 'B' || magic[1] != 'M')
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file has invalid header value");
        return nullptr;
    }
    // The file size and two reserved fields, none of them needed here.
    reader.Skip(8);
    const uint32_t pixelOffset = reader.ReadU32();
    const uint32_t headerSize = reader.ReadU32();

    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    if (headerSize < 12)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file header is too small");
        return nullptr;
    }
    // This older header stores unsigned 16-bit sizes and has no compression field, so its rows are
    // always bottom-up.
    if (headerSize == 12)
    {
        width = reader.ReadU16();
        height = reader.ReadU16();
        planes = reader.ReadU16();
        bitsPerPixel = reader.ReadU16();
    }
    else if (headerSize < 40)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has to small a file header: " + std::to_string(headerSize) +
                              ", should be >=40");
        return nullptr;
    }
    else
    {
        // Longer headers begin with the same fields as the 40-byte one. Their extra bytes need no
        // skipping, since the later seek goes straight to the pixels.
        if (headerSize > 40)
            Debug::LogMessage(kCategory, Debug::Level::Warning,
                              "BMP file has unknown file header size :" + std::to_string(headerSize) +
                                  ", should be 40");
        width = reader.ReadI32();
        height = reader.ReadI32();
        planes = reader.ReadU16();
        bitsPerPixel = reader.ReadU16();
        // Zero means uncompressed.
        if (reader.ReadU32() != 0)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error, "BMP file has unsupported compression method");
            return nullptr;
        }
    }
    // Only logged: nothing later depends on the plane count, so decoding continues.
    if (planes != 1)
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has invalid number of colour planes " + std::to_string(planes) +
                              ", should be 1");
    if (bitsPerPixel != 24)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has unsupported bit-depth " + std::to_string(bitsPerPixel));
        return nullptr;
    }

    // Heights are 64-bit here, so the row count of INT_MIN does not overflow.
    const bool topDown = height < 0;
    // A height of -2 means two rows stored top first.
    const int64_t rows = topDown ? -height : height;
    if (width < 1 || rows < 1)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has invalid size: " + std::to_string(width) + "x" +
                              std::to_string(height));
        return nullptr;
    }
    // Cannot wrap: the largest width, 2^31 - 1, times 2^31 rows times 4 is still below 2^64.
    const uint64_t outputSize = static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) * 4;
    if (outputSize > UINT32_MAX)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file is too big: " + std::to_string(width) + "x" + std::to_string(rows) +
                              " pixels");
        return nullptr;
    }

    // File rows are padded to a multiple of 4 bytes. Width 5 has 15 bytes of colour: (120 + 31) /
    // 32 * 4 = 16, which leaves 1 byte of padding.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 24 + 31) / 32 * 4;
    const uint64_t rowPadding = rowBytes - static_cast<uint64_t>(width) * 3;
    // The file must hold the rows before memory is taken for them: an offset past the end is refused,
    // and rows past the end end in the reader's short read at the end of the file.
    reader.Seek(0, 2);
    const int32_t fileSize = reader.Tell();
    if (fileSize < 0 || pixelOffset > static_cast<uint32_t>(fileSize))
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "BMP file has pixel data offset past the end of the file: " +
                              std::to_string(pixelOffset));
        return nullptr;
    }
    // The padding after the last row is not required. A 5x2 image at offset 54 needs 54 + 32 - 1 =
    // 85 bytes.
    if (pixelOffset + rowBytes * static_cast<uint64_t>(rows) - rowPadding > static_cast<uint64_t>(fileSize))
    {
        // Positioned at the end of the file: this read raises the reader's "Unexpected end of file".
        reader.ReadU8();
        return nullptr;
    }
    // Measuring the file moved the position to its end. The cast fits, as the offset is at most
    // the file size.
    reader.Seek(static_cast<int32_t>(pixelOffset), 0);

    // Left uninitialised because the loop writes every byte; if a read throws, the array is freed
    // and no bitmap is made.
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(outputSize);
    std::vector<uint8_t> fileRow(static_cast<size_t>(width) * 3);
    const uint64_t outputRowSize = static_cast<uint64_t>(width) * 4;
    for (int64_t r = 0; r < rows; ++r)
    {
        // Bottom-up files store the last row first: of 3 rows, r = 0 goes to y = 2.
        const int64_t y = topDown ? r : rows - 1 - r;
        uint8_t* output = pixels.get() + static_cast<uint64_t>(y) * outputRowSize;
        // One read per row of blue, green, red triples.
        reader.Read(fileRow.data(), fileRow.size());
        const uint8_t* input = fileRow.data();
        for (int64_t x = 0; x < width; ++x)
        {
            // Swaps blue and red; the file has no alpha, so each pixel becomes opaque.
            output[0] = input[2];
            output[1] = input[1];
            output[2] = input[0];
            output[3] = 255;
            input += 3;
            output += 4;
        }
        reader.Skip(static_cast<int32_t>(rowPadding));
    }
    return std::make_shared<Graphics::Bitmap>(static_cast<uint32_t>(width), static_cast<uint32_t>(rows),
                                              std::move(pixels), name);
}
} // namespace AssetManager
