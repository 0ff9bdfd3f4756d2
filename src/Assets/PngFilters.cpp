// Reconstruction of the five PNG row filters straight into RGBA output rows. Each filter is one pass,
// specialised for 3 and 4 input bytes per pixel so that the per-channel loop unrolls.
#include "Assets/PngDecoder.h"

#include "Debug/Logger.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AssetManager
{
namespace
{
#if !defined(__SSE2__)
// Picks whichever neighbour lies closest to left + up - upperLeft. With left 10, up 20 and
// upperLeft 12 the estimate is 18 and the distances are 8, 2 and 6, so up is returned.
inline uint8_t PaethPredictor(int left, int up, int upperLeft)
{
    // The estimate minus left is up - upperLeft, and the estimate minus up is left - upperLeft, so
    // the estimate itself need not be computed.
    int pa = std::abs(up - upperLeft);
    int pb = std::abs(left - upperLeft);
    int pc = std::abs(left + up - 2 * upperLeft);
    // The order of the tests is part of the PNG format: a tie goes to left first, then to up. Any
    // other order would decode some rows wrongly.
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(left);
    if (pb <= pc)
        return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upperLeft);
}
#endif

// Walks the pixels of one row. Predict(left, up, upperLeft) gives the predictor of a byte; left and
// upperLeft are 0 for the first pixel, up is 0 when there is no previous row. The previous row is RGBA,
// so its alpha byte is stepped over for RGB input.
template <int Bpp, bool HasPrevious, class Predict>
inline void Reconstruct(const uint8_t* __restrict row, const uint8_t* __restrict previous,
                        uint8_t* __restrict out, uint64_t rowSize, Predict predict)
{
    const uint8_t* in = row + 1;
    // The filter-type byte is not pixel data. An RGB row 5 pixels wide has rowSize 16, which gives
    // (16 - 1) / 3 = 5.
    const uint64_t count = (rowSize - 1) / Bpp;
    if (count == 0)
        return;
    // The first pixel is handled apart because target[c - 4] and previous[x * 4 + c - 4] would
    // read before the start of their rows.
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
            // The left neighbour is the finished output 4 bytes back, even for RGB input, so
            // pixels must be done in ascending order. The cast keeps the sum modulo 256, as the
            // filters require: 200 + 100 gives 44.
            target[c] = static_cast<uint8_t>(source[c] + predict(target[c - 4], up, upperLeft));
        }
        if constexpr (Bpp == 3)
            target[3] = 255;
    }
}

// Turns the run-time bytesPerPixel into a template argument. Where asserts are compiled out, every
// value other than 3 is treated as 4.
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
#if defined(__SSE2__)
// The filters whose predictor depends on the byte to the left run one pixel at a time with the channels
// side by side in 16-bit lanes, so the chain of dependent steps is per pixel rather than per byte.
inline __m128i LoadPixel16(uint32_t packed)
{
    // Widens the four bytes to 16-bit lanes 0 to 3, leaving the upper lanes zero. The sum of two
    // bytes, at most 510, then fits a lane without wrapping.
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(packed)), _mm_setzero_si128());
}

inline uint32_t Load32(const uint8_t* bytes)
{
    uint32_t packed;
    // The copy allows any alignment; row data start one byte in, and RGB pixels are 3 bytes apart.
    std::memcpy(&packed, bytes, 4);
    return packed;
}

// Touches exactly three bytes and leaves the top one zero, the same value as a masked Load32 on a
// little-endian machine.
inline uint32_t Load24(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16;
}

inline __m128i Abs16(__m128i value)
{
    // SSE2 has no 16-bit absolute value, so the larger of value and -value is taken. The
    // differences passed in stay within 510 either way, far from -32768, which has no positive
    // counterpart.
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

// Adds nothing to the raw bytes; it serves RGB rows, which still need an alpha byte put in after
// each pixel.
struct SimdNone
{
    __m128i operator()(__m128i, __m128i, __m128i) const { return _mm_setzero_si128(); }
};

struct SimdUp
{
    __m128i operator()(__m128i, __m128i up, __m128i) const { return up; }
};

struct SimdSub
{
    __m128i operator()(__m128i left, __m128i, __m128i) const { return left; }
};

struct SimdAverage
{
    __m128i operator()(__m128i left, __m128i up, __m128i) const
    {
        // The 16-bit sum keeps its carry and the shift rounds down, as PNG demands: 255 and 254
        // give 254. The SSE2 byte average instruction rounds up and would give 255.
        return _mm_srli_epi16(_mm_add_epi16(left, up), 1);
    }
};

// The same choice as the scalar predictor without branches: each comparison yields a lane of all
// ones or all zeros, which then selects between two candidates.
struct SimdPaeth
{
    __m128i operator()(__m128i left, __m128i up, __m128i upperLeft) const
    {
        const __m128i upDelta = _mm_sub_epi16(up, upperLeft);
        const __m128i leftDelta = _mm_sub_epi16(left, upperLeft);
        const __m128i pa = Abs16(upDelta);
        const __m128i pb = Abs16(leftDelta);
        // The two deltas add up to left + up - 2 * upperLeft, the third distance before its sign
        // is dropped.
        const __m128i pc = Abs16(_mm_add_epi16(upDelta, leftDelta));
        // Strict comparisons keep the tie order: left is given up only when another distance is
        // really smaller, and up only when pc is below pb.
        const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i takeUpperLeft = _mm_cmpgt_epi16(pb, pc);
        const __m128i upOrUpperLeft =
            _mm_or_si128(_mm_andnot_si128(takeUpperLeft, up), _mm_and_si128(takeUpperLeft, upperLeft));
        return _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, upOrUpperLeft));
    }
};

// Carries left and upperLeft from pixel to pixel in registers. Their zero start stands for the
// missing neighbours of the first pixel, so that pixel needs no separate case.
template <int Bpp, bool HasPrevious, class Predict>
inline void ReconstructPixels(const uint8_t* __restrict row, const uint8_t* __restrict previous,
                              uint8_t* __restrict out, uint64_t rowSize, Predict predict)
{
    const uint8_t* in = row + 1;
    const uint64_t count = (rowSize - 1) / Bpp;
    const __m128i byteMask = _mm_set1_epi16(0xFF);
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();
    for (uint64_t x = 0; x < count; ++x)
    {
        // An RGB pixel is read as 4 bytes with the fourth cleared, except the row's last one, whose fourth
        // byte may lie past the buffer.
        uint32_t input;
        // For a 2-pixel RGB row the data are bytes 0 to 5: pixel 0 loads bytes 0 to 3, but a
        // 4-byte load for pixel 1 would reach byte 6.
        if constexpr (Bpp == 4)
            input = Load32(in + x * 4);
        else
            input = x + 1 < count ? Load32(in + x * 3) & 0x00FFFFFFu : Load24(in + x * 3);
        const __m128i raw = LoadPixel16(input);
        __m128i up = _mm_setzero_si128();
        if constexpr (HasPrevious)
            up = LoadPixel16(Load32(previous + x * 4));
        // The mask applies the modulo-256 wrap before packing, because _mm_packus_epi16 saturates:
        // a sum of 300 must become 44, not 255. It also leaves left as a clean byte value for the
        // next pixel.
        const __m128i value = _mm_and_si128(_mm_add_epi16(raw, predict(left, up, upperLeft)), byteMask);
        uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
        // RGB input: the fourth lane carries nothing and becomes the opaque alpha (little-endian order).
        if constexpr (Bpp == 3)
            packed |= 0xFF000000u;
        std::memcpy(out + x * 4, &packed, 4);
        left = value;
        // The pixel above this one is the upper-left neighbour of the next, which saves a second
        // load. It may change only after predict has used the old value.
        upperLeft = up;
    }
}

template <bool HasPrevious, class Predict>
inline void DispatchPixels(const uint8_t* row, const uint8_t* previous, uint8_t* out, uint64_t rowSize,
                           uint8_t bytesPerPixel, Predict predict)
{
    assert(bytesPerPixel == 3 || bytesPerPixel == 4);
    assert(!HasPrevious || previous != nullptr);
    if (bytesPerPixel == 3)
        ReconstructPixels<3, HasPrevious>(row, previous, out, rowSize, predict);
    else
        ReconstructPixels<4, HasPrevious>(row, previous, out, rowSize, predict);
}
#endif

} // namespace

void PngFilterNone(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                   uint8_t bytesPerPixel)
{
    // RGBA input already has the output layout, so the row is copied whole without its filter-type
    // byte.
    if (bytesPerPixel == 4)
    {
        std::memcpy(outputRow, row + 1, rowSize - 1);
        return;
    }
#if defined(__SSE2__)
    DispatchPixels<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, SimdNone());
#else
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, [](int, int, int) { return 0; });
#endif
}

void PngFilterSub(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                  uint8_t bytesPerPixel)
{
#if defined(__SSE2__)
    DispatchPixels<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, SimdSub());
#else
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel, [](int left, int, int) { return left; });
#endif
}

// Takes the per-channel loop in both builds: the predictor needs only the row above, so no byte
// waits for the one on its left. previousOutputRow must not be null.
void PngFilterUp(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow, uint64_t rowSize,
                 uint8_t bytesPerPixel)
{
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel,
                   [](int, int up, int) { return up; });
}

void PngFilterAverage(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                      uint64_t rowSize, uint8_t bytesPerPixel)
{
#if defined(__SSE2__)
    DispatchPixels<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel, SimdAverage());
#else
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel,
                   [](int left, int up, int) { return (left + up) >> 1; });
#endif
}

void PngFilterPaeth(const uint8_t* row, const uint8_t* previousOutputRow, uint8_t* outputRow,
                    uint64_t rowSize, uint8_t bytesPerPixel)
{
#if defined(__SSE2__)
    DispatchPixels<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel, SimdPaeth());
#else
    Dispatch<true>(row, previousOutputRow, outputRow, rowSize, bytesPerPixel, PaethPredictor);
#endif
}

// Average with the missing row above counted as 0, which leaves half of left: a raw byte of 10
// after a left byte of 7 gives 10 + 3 = 13.
void PngFilterAverageFirstRow(const uint8_t* row, const uint8_t*, uint8_t* outputRow, uint64_t rowSize,
                              uint8_t bytesPerPixel)
{
    Dispatch<false>(row, nullptr, outputRow, rowSize, bytesPerPixel,
                    [](int left, int, int) { return left >> 1; });
}

// Chooses the filter by the row's first byte. Rows must come top to bottom, since
// previousOutputRow has to be reconstructed already; on the first row, filters that look upwards
// are replaced by equivalents that never read it.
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
        // With zeros above, Up adds nothing and is the same as None.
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
        // With up and upperLeft both 0, pa is 0 and pb and pc both equal left, so Paeth always
        // picks left, which is Sub.
        if (first)
            PngFilterSub(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        else
            PngFilterPaeth(row, previousOutputRow, outputRow, rowSize, bytesPerPixel);
        return true;
    // Nothing is written to outputRow here; PngDecompress abandons the whole image on the false
    // result.
    default:
        Debug::GetLogger().Log("AssetManager", Debug::Level::Error,
                               "PNG has inavlid filter method: " + std::to_string(type));
        return false;
    }
}
} // namespace AssetManager
