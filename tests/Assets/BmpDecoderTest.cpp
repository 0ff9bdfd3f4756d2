/*
 * Checks the BMP decoder against files built in memory, so that a single header field can be
 * changed at a known offset. Valid files must give exact RGBA pixels whatever their padding, row
 * order or header size. Bad files fail in two ways: a refused header gives null with an error as
 * the last log line, while a file that ends too soon throws SerializerError. The last test follows
 * both a good and a refused file through LoadBitmap.
 */
#include "Assets/BmpDecoder.h"
#include "Assets/AssetManager.h"
#include "Assets/ImageFiles.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSerializerBinary.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

using namespace TestSupport;

namespace
{
// Calls the decoder without LoadBitmap around it, so null results and exceptions reach the test
// instead of becoming the checkerboard.
std::shared_ptr<Graphics::Bitmap> Decode(const Bytes& file, const std::string& name = "test.bmp")
{
    FileSystem::FileSerializerBinary reader(OpenBytes(file));
    return AssetManager::LoadBMP(reader, name);
}

// Decoded rows carry no padding, so the size is width * height * 4; the cast makes the product
// size_t from the start.
Bytes PixelsOf(const Graphics::Bitmap& bitmap)
{
    return Bytes(bitmap.pixels.get(),
                 bitmap.pixels.get() + static_cast<size_t>(bitmap.width) * bitmap.height * 4);
}

// Writes the low byte first, as BMP stores numbers: 0x0102 becomes 02 01. It overwrites in place
// without a bounds check, so the offset must lie inside the file.
void SetU16(Bytes& file, size_t offset, uint16_t value)
{
    file[offset] = static_cast<uint8_t>(value);
    file[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Also low byte first: 30000, or 0x7530, becomes 30 75 00 00. Negative values are passed as their
// unsigned two's complement form.
void SetU32(Bytes& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A valid 3x2 information-header file, changed by the caller.
Bytes Base()
{
    // A row of 9 bytes is padded to 12, so the file has 14 + 40 + 2 * 12 = 78 bytes, stored
    // bottom-up.
    return MakeBmp(MakeImage(3, 2, 3, 5), 40, false);
}
} // namespace

// Widths 1 to 4 need 1, 2, 3 and 0 padding bytes, which covers every remainder. The 12-byte header
// appears only bottom-up because its 16-bit height has no sign to mark top-down rows.
TEST(BmpDecoder, DecodesEveryPaddingRowOrderAndHeaderSize)
{
    struct Layout
    {
        uint32_t headerSize;
        bool topDown;
    };
    const Layout layouts[] = {{12, false}, {40, false}, {40, true}, {124, false}, {124, true}};
    for (const Layout& layout : layouts)
    {
        for (uint32_t width = 1; width <= 4; ++width)
        {
            for (uint32_t height : {1u, 3u})
            {
                SCOPED_TRACE(testing::Message()
                             << "header " << layout.headerSize << (layout.topDown ? " top-down " : " ")
                             << width << "x" << height);
                const RawImage image = MakeImage(width, height, 3, width * 7 + height);
                const Bytes file = MakeBmp(image, layout.headerSize, layout.topDown);
                // Checks the built file before the decoder sees it: for width 3, (9 + 3) / 4 * 4
                // gives rows of 12 bytes.
                ASSERT_EQ(file.size(), 14 + layout.headerSize + (width * 3 + 3) / 4 * 4 * height);
                LogCapture log;
                auto bitmap = Decode(file, "x.bmp");
                ASSERT_NE(bitmap, nullptr);
                EXPECT_EQ(bitmap->width, width);
                EXPECT_EQ(bitmap->height, height);
                EXPECT_EQ(bitmap->name, "x.bmp");
                EXPECT_EQ(PixelsOf(*bitmap), ToRgba(image));
                // A header longer than 40 bytes is still decoded but leaves one warning.
                EXPECT_EQ(log.Lines().size(), layout.headerSize > 40 ? 1u : 0u);
            }
        }
    }
}

TEST(BmpDecoder, RowOrderAndChannelOrder)
{
    // 1x2 bottom-up: the first file row is the bottom row; blue 10, green 20, red 30 becomes 30 20 10 255.
    Bytes file = MakeBmp(RawImage{1, 2, 3, {0, 0, 0, 0, 0, 0}}, 40, false);
    // The pixel rows start after the 14-byte file header and the 40-byte information header.
    const size_t rows = 54;
    file[rows + 0] = 10;
    file[rows + 1] = 20;
    file[rows + 2] = 30;
    auto bitmap = Decode(file);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelsOf(*bitmap), (Bytes{0, 0, 0, 255, 30, 20, 10, 255}));

    // Offset 22 holds the height, and a negative one means top-down. The same file bytes must now
    // come out with the coloured pixel in the first row, and the height must be reported as
    // positive.
    SetU32(file, 22, static_cast<uint32_t>(-2));
    bitmap = Decode(file);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->height, 2u);
    EXPECT_EQ(PixelsOf(*bitmap), (Bytes{30, 20, 10, 255, 0, 0, 0, 255}));
}

TEST(BmpDecoder, LoggedButDecoded)
{
    Bytes planes = Base();
    // Offset 26 is the number of colour planes in the information header.
    SetU16(planes, 26, 2);
    {
        LogCapture log;
        ASSERT_NE(Decode(planes), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("AssetManager", Debug::Level::Error,
                                 "BMP file has invalid number of colour planes 2, should be 1"));
    }
    LogCapture log;
    ASSERT_NE(Decode(MakeBmp(MakeImage(2, 2, 3, 1), 124, true)), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("AssetManager", Debug::Level::Warning,
                             "BMP file has unknown file header size :124, should be 40"));
}

// Every case starts from a fresh valid file and changes only what its message is about, so an
// earlier check cannot refuse it first.
TEST(BmpDecoder, RefusedVariants)
{
    auto with = [](auto change)
    {
        Bytes file = Base();
        change(file);
        return file;
    };
    struct Case
    {
        const char* what;
        Bytes file;
        std::string message;
    };
    // The fields changed are the pixel offset at 10, header size at 14, width at 18, height at 22,
    // bit depth at 28 and compression at 30. The height 0x80000000 has no positive 32-bit signed
    // counterpart, so its size must be reported as 2147483648. The width 0x7FFFFFFF already needs
    // 6442450941 bytes for one row.
    const Case cases[] = {
        {"not BM", with([](Bytes& f) { f[1] = 'A'; }), "BMP file has invalid header value"},
        {"32 bits", with([](Bytes& f) { SetU16(f, 28, 32); }), "BMP file has unsupported bit-depth 32"},
        {"core 8 bits",
         with(
             [](Bytes& f)
             {
                 // A size of 12 selects the short header, whose depth is at 24. Its height at 20
                 // now reads 0 from the old width's upper half, so the depth must be refused
                 // before the size.
                 SetU32(f, 14, 12);
                 SetU16(f, 24, 8);
             }),
         "BMP file has unsupported bit-depth 8"},
        {"RLE", with([](Bytes& f) { SetU32(f, 30, 1); }), "BMP file has unsupported compression method"},
        {"header 20", with([](Bytes& f) { SetU32(f, 14, 20); }),
         "BMP file has to small a file header: 20, should be >=40"},
        {"header 39", with([](Bytes& f) { SetU32(f, 14, 39); }),
         "BMP file has to small a file header: 39, should be >=40"},
        {"header 8", with([](Bytes& f) { SetU32(f, 14, 8); }), "BMP file header is too small"},
        {"width 0", with([](Bytes& f) { SetU32(f, 18, 0); }), "BMP file has invalid size: 0x2"},
        {"negative width", with([](Bytes& f) { SetU32(f, 18, static_cast<uint32_t>(-3)); }),
         "BMP file has invalid size: -3x2"},
        {"height 0", with([](Bytes& f) { SetU32(f, 22, 0); }), "BMP file has invalid size: 3x0"},
        {"height INT_MIN", with([](Bytes& f) { SetU32(f, 22, 0x80000000u); }),
         "BMP file is too big: 3x2147483648 pixels"},
        {"core width 0",
         with(
             [](Bytes& f)
             {
                 // The short header packs width, height, planes and depth as 16-bit values from 18
                 // on; all are rewritten so that only the width is wrong.
                 SetU32(f, 14, 12);
                 SetU16(f, 18, 0);
                 SetU16(f, 20, 2);
                 SetU16(f, 22, 1);
                 SetU16(f, 24, 24);
             }),
         "BMP file has invalid size: 0x2"},
        {"RGBA size above 32 bits",
         with(
             [](Bytes& f)
             {
                 // Each row fits easily, but 70000 * 70000 * 4 is 19600000000 bytes, beyond 32
                 // bits.
                 SetU32(f, 18, 70000);
                 SetU32(f, 22, 70000);
             }),
         "BMP file is too big: 70000x70000 pixels"},
        {"row size above 32 bits", with([](Bytes& f) { SetU32(f, 18, 0x7FFFFFFF); }),
         "BMP file is too big: 2147483647x2 pixels"},
        {"pixel offset past the file", with([](Bytes& f) { SetU32(f, 10, 0xFFFFFFF0u); }),
         "BMP file has pixel data offset past the end of the file: 4294967280"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(Decode(c.file), nullptr);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back().category, "AssetManager");
        EXPECT_EQ(log.Lines().back().level, Debug::Level::Error);
        // Only the last line is compared, since a notice may precede the refusal.
        EXPECT_EQ(log.Lines().back().message, c.message);
    }
}

TEST(BmpDecoder, ShortFilesRaiseTheShortRead)
{
    const Bytes whole = Base();
    Bytes tallClaim = whole;
    // Claims 30000x30000 pixels in a 78-byte file: refused before the pixel array is made.
    SetU32(tallClaim, 18, 30000);
    // The RGBA size of 3600000000 bytes still fits in 32 bits, so the size limit does not refuse
    // it and the short read must.
    SetU32(tallClaim, 22, 30000);
    // The cuts lose one byte of the last pixel beyond its 3 padding bytes, end inside the
    // information header, and end inside the file header.
    const Bytes cases[] = {
        Bytes(whole.begin(), whole.end() - 4),
        Bytes(whole.begin(), whole.begin() + 30),
        Bytes(whole.begin(), whole.begin() + 12),
        tallClaim,
    };
    for (const Bytes& file : cases)
    {
        LogCapture log;
        EXPECT_THROW(Decode(file), FileSystem::SerializerError);
        EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal, "Unexpected end of file"));
    }
    // The last row's padding may be missing: it is skipped, not read.
    ASSERT_NE(Decode(Bytes(whole.begin(), whole.end() - 3)), nullptr);
}

TEST(BmpDecoder, LoadedThroughTheAssetManager)
{
    TempDirectory dir;
    const RawImage image = MakeImage(4, 3, 3, 2);
    const std::string path = WriteFile(dir, "tiles/wall.bmp", MakeBmp(image, 40, true));
    auto bitmap = AssetManager::LoadBitmap(path);
    EXPECT_EQ(bitmap->name, path);
    EXPECT_EQ(PixelsOf(*bitmap), ToRgba(image));

    const std::string refused = WriteFile(dir, "tiles/rle.bmp",
                                          []
                                          {
                                              // Compression 1 makes the decoder return null, which
                                              // LoadBitmap must turn into the shared default
                                              // bitmap.
                                              Bytes f = Base();
                                              SetU32(f, 30, 1);
                                              return f;
                                          }());
    LogCapture log;
    EXPECT_EQ(AssetManager::LoadBitmap(refused), AssetManager::GetDefaultBitmap());
    EXPECT_TRUE(
        log.Contains("AssetManager", Debug::Level::Error, "Failed to load bitmap \"" + refused + "\""));
}
