#pragma once

#include "Assets/Bitmap.h"
#include "Assets/DefaultInitAllocator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FileSystem
{
class BinarySerializer;
}

namespace AssetManager
{
// The state of one PNG decode.
struct PngImage
{
    // The data of every IDAT chunk, concatenated in file order; grown without clearing, as reads fill it.
    std::vector<uint8_t, DefaultInitAllocator<uint8_t>> idat;
    // The RGBA output, width * height * 4 bytes.
    std::unique_ptr<uint8_t[]> pixels;
    // Bytes of one filtered row: the filter-type byte, then bytesPerPixel * width.
    uint64_t rowSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
    uint8_t bytesPerPixel = 0;
    // Set for RGB images: an alpha byte of 255 follows every output pixel.
    uint8_t addAlpha = 0;
    // Read when present and well-formed, otherwise unused.
    uint8_t palette[768] = {};
};

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG; null when the file is refused. A short read raises
// FileSystem::SerializerError.
std::shared_ptr<Graphics::Bitmap> LoadPNG(FileSystem::BinarySerializer& reader, const std::string& name);

// Reads the 13 IHDR bytes; false when a value is refused.
bool PngReadHeader(FileSystem::BinarySerializer& reader, PngImage& image);
// Inflates idat and reconstructs the rows into pixels; false on failure.
bool PngDecompress(PngImage& image);
// Reconstructs one filtered row (filter-type byte first) into an RGBA output row; previousOutputRow is the
// RGBA row above, or null on the first row. False for an unknown filter type.
bool PngUnfilterRow(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                    uint64_t rowSize, uint8_t bytesPerPixel);

// The reconstruction functions, one per filter type; same arguments as PngUnfilterRow.
void PngFilterNone(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow, uint64_t rowSize,
                   uint8_t bytesPerPixel);
void PngFilterSub(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow, uint64_t rowSize,
                  uint8_t bytesPerPixel);
void PngFilterUp(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow, uint64_t rowSize,
                 uint8_t bytesPerPixel);
void PngFilterAverage(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                      uint64_t rowSize, uint8_t bytesPerPixel);
void PngFilterPaeth(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                    uint64_t rowSize, uint8_t bytesPerPixel);
void PngFilterAverageFirstRow(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                              uint64_t rowSize, uint8_t bytesPerPixel);
} // namespace AssetManager
