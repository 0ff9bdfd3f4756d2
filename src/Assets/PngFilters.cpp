// Reconstruction of the five PNG row filters straight into RGBA output rows. Each filter is one pass,
// specialised for 3 and 4 input bytes per pixel so that the per-channel loop unrolls.
#include "Assets/PngDecoder.h"

#include "Debug/Logger.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace AssetManager
{
namespace
{
inline uint8_t PaethPredictor(int left, int up, int upperLeft)
{
    int pa = std::abs(up - upperLeft);
    int pb = std::abs(left - upperLeft);
    int pc = std::abs(left + up - 2 * upperLeft);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(left);
    if (pb <= pc)
        return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upperLeft);
}

// Walks the pixels of one row. Predict(left, up, upperLeft) gives the predictor of a byte; left and
// upperLeft are 0 for the first pixel, up is 0 when there is no previous row. The previous row is RGBA,
// so its alpha byte is stepped over for RGB input.
template <int Bpp, bool HasPrevious, class Predict>
inline void Reconstruct(const uint8_t* __restrict row, const uint8_t* __restrict previous,
                        uint8_t* __restrict out, uint64_t rowSize, Predict predict)
{
    const uint8_t* in = row + 1;
    const uint64_t count = (rowSize - 1) / Bpp;
    if (count == 0)
        return;
    for (int c = 0; c < Bpp; ++c)
        out[c] = static_cast<uint8_t>(in[c] + predict(0, HasPrevious ? previous[c] : 0, 0));
    if constexpr (Bpp == 3)
        out[3] = 255;
    for (uint64_t x = 1; x < count; ++x)
    {
        const uint8_t* source = in + x * Bpp;
        uint8_t* target = out + x * 4;
        for (int c = 0; c < Bpp; ++c)
        {
            int up = HasPrevious ? previous[x * 4 + c] : 0;
            int upperLeft = HasPrevious ? previous[x * 4 + c - 4] : 0;
            target[c] = static_cast<uint8_t>(source[c] + predict(target[c - 4], up, upperLeft));
        }
        if constexpr (Bpp == 3)
            target[3] = 255;
    }
}

template <bool HasPrevious, class Predict>
inline void Dispatch(const uint8_t* row, const uint8_t* previous, uint8_t* out, uint64_t rowSize,
                     uint8_t bytesPerPixel, Predict predict)
{
    assert(bytesPerPixel == 3 || bytesPerPixel == 4);
    assert(!HasPrevious || previous != nullptr);
    if (bytesPerPixel == 3)
        Reconstruct<3, HasPrevious>(row, previous, out, rowSize, predict);
    else
        Reconstruct<4, HasPrevious>(row, previous, out, rowSize, predict);
}
} // namespace

void PngFilterNone(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                   uint8_t bytesPerPixel)
{
    if (bytesPerPixel == 4)
    {
        std::memcpy(outputRow, row + 1, rowSize - 1);
        return;
    }
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, [](int, int, int) { return 0; });
}

void PngFilterSub(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                  uint8_t bytesPerPixel)
{
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, [](int left, int, int) { return left; });
}

void PngFilterUp(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow, uint64_t rowSize,
                 uint8_t bytesPerPixel)
{
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel,
                   [](int, int up, int) { return up; });
}

void PngFilterAverage(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                      uint64_t rowSize, uint8_t bytesPerPixel)
{
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel,
                   [](int left, int up, int) { return (left + up) >> 1; });
}

void PngFilterPaeth(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                    uint64_t rowSize, uint8_t bytesPerPixel)
{
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel, PaethPredictor);
}

void PngFilterAverageFirstRow(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                              uint8_t bytesPerPixel)
{
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel,
                    [](int left, int, int) { return left >> 1; });
}

bool PngUnfilterRow(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                    uint64_t rowSize, uint8_t bytesPerPixel)
{
    const uint8_t type = row[0];
    const bool first = previousOutputRow == nullptr;
    switch (type)
    {
    case 0:
        PngFilterNone(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    case 1:
        PngFilterSub(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    case 2:
        if (first)
            PngFilterNone(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        else
            PngFilterUp(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    case 3:
        if (first)
            PngFilterAverageFirstRow(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        else
            PngFilterAverage(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    case 4:
        if (first)
            PngFilterSub(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        else
            PngFilterPaeth(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    default:
        Debug::GetLogger().Log("AssetManager", Debug::Level::Error,
                               "PNG has inavlid filter method: " + std::to_string(type));
        return false;
    }
}
} // namespace AssetManager
