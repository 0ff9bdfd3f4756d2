/*
 * Checks AssetManager's PNG decoding against libpng, hand-worked filter rows and deliberately
 * damaged files. Decode is the common entry: it puts the bytes behind a stdio stream and runs
 * LoadPNG on them. Well-formed files come from MakePng, while Assemble, SmallWith, Raw and Concat
 * build files chunk by chunk so that a test can misplace, distort or cut one of them. The small
 * 5x4 RGB image is the shared payload, and SmallIhdr has to agree with it. Tests that inspect the
 * log create a LogCapture before decoding.
 */
#include "Assets/PngDecoder.h"
#include "Assets/AssetManager.h"
#include "Assets/ImageFiles.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSerializerBinary.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
std::shared_ptr<Graphics::Bitmap> Decode(const Bytes& file, const std::string& name = "test.png")
{
    FileSystem::FileSerializerBinary reader(OpenBytes(file));
    return AssetManager::LoadPNG(reader, name);
}

// A PNG assembled from chunks after the signature.
struct Chunk
{
    std::string type;
    Bytes data;
};

// AppendChunk supplies a correct length and CRC for each chunk, so a file built here is wrong only
// in the chunk contents or order the test chose.
Bytes Assemble(const std::vector<Chunk>& chunks)
{
    Bytes file = PngSignature();
    for (const Chunk& chunk : chunks)
        AppendChunk(file, chunk.type, chunk.data);
    return file;
}

// Built once, on first use. Five pixels of 3 bytes make 15-byte rows, 16 with the filter byte; the
// offsets used in the tests below rest on that.
const RawImage& SmallRgb()
{
    static const RawImage image = MakeImage(5, 4, 3, 9);
    return image;
}

// The four rows take filters 0, 1, 2 and 3 in turn.
Bytes SmallIdat()
{
    return Compress(FilterRows(SmallRgb(), {0, 1, 2, 3, 4}));
}

// Width, height and colour type 2 (RGB) must match SmallRgb, or SmallIdat would no longer fit the
// header.
Chunk SmallIhdr()
{
    return {"IHDR", IhdrData(5, 4, 8, 2)};
}

// The image framed by the given chunks before and after its IDAT.
Bytes SmallWith(std::vector<Chunk> before, std::vector<Chunk> after = {})
{
    // The header goes in first, so chunks in before land between IHDR and IDAT; passing SmallIhdr
    // there yields a file with two headers.
    std::vector<Chunk> chunks = {SmallIhdr()};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", SmallIdat()});
    chunks.insert(chunks.end(), after.begin(), after.end());
    chunks.push_back({"IEND", {}});
    return Assemble(chunks);
}

// Unlike AppendChunk, this writes whatever length it is given, whether or not that many bytes
// follow, and adds no CRC.
Bytes Raw(const std::string& type, uint32_t length, const Bytes& rest = {})
{
    Bytes bytes;
    PutU32BE(bytes, length);
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(PngDecoder, DecodesLikeLibpngForEveryFilterColourTypeAndIdatSplit)
{
    struct Size
    {
        uint32_t width, height;
    };
    const Size sizes[] = {{1, 1}, {2, 3}, {17, 9}, {64, 31}};
    // The single-filter sets also put each filter on the first row, where nothing lies above. The
    // mixed set makes a row follow one with a different filter; a 3-row image reaches only 4, 3
    // and 2 of it.
    const std::vector<std::vector<uint8_t>> filterSets = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0}};
    for (int channels : {3, 4})
    {
        for (const Size& size : sizes)
        {
            const RawImage image = MakeImage(size.width, size.height, channels, size.width * 31 + channels);
            for (const auto& filters : filterSets)
            {
                // With 64, the smallest images get one compressed byte per IDAT chunk, so the
                // decoder has to carry its decompression state across chunk borders.
                for (int idatChunks : {1, 3, 64})
                {
                    SCOPED_TRACE(testing::Message()
                                 << channels << " channels, " << size.width << "x" << size.height
                                 << ", filter " << int(filters[0]) << ", " << idatChunks << " IDAT chunks");
                    const Bytes file = MakePng(image, filters, idatChunks);
                    uint32_t width = 0, height = 0;
                    Bytes expected;
                    ASSERT_TRUE(DecodeWithLibpng(file, width, height, expected));
                    // Tests the writer itself: only once libpng gives back the source pixels is
                    // the file fit to judge the decoder.
                    ASSERT_EQ(expected, ToRgba(image));
                    auto bitmap = Decode(file, "named.png");
                    ASSERT_NE(bitmap, nullptr);
                    EXPECT_EQ(bitmap->width, width);
                    EXPECT_EQ(bitmap->height, height);
                    EXPECT_EQ(bitmap->name, "named.png");
                    EXPECT_EQ(bitmap->texture, 0u);
                    EXPECT_EQ(Bytes(bitmap->pixels.get(), bitmap->pixels.get() + expected.size()), expected);
                }
            }
        }
    }
}

TEST(PngDecoder, RgbGainsOpaqueAlpha)
{
    RawImage image{2, 2, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}};
    // Filter 1 stores the first row as 10 20 30 30 30 30. The second pixel must add to the red,
    // green and blue of the first, without the inserted 255 shifting the channels.
    auto bitmap = Decode(MakePng(image, {1}));
    ASSERT_NE(bitmap, nullptr);
    const Bytes expected = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    EXPECT_EQ(Bytes(bitmap->pixels.get(), bitmap->pixels.get() + 16), expected);
}

// With nothing above, filter 2 changes nothing and filter 4 falls back to the left pixel: left 10,
// above 0 and upper left 0 predict 10, and 10 + 2 = 12. Filter 3 halves the left byte: 10 / 2 + 2
// = 7.
TEST(PngDecoder, FirstRowFiltersTreatTheRowAboveAsZeros)
{
    struct Case
    {
        uint8_t filter;
        Bytes expected;
    };
    // Two RGBA pixels: 10 20 30 40, then 2 4 6 8 in the filtered row.
    const Case cases[] = {
        {0, {10, 20, 30, 40, 2, 4, 6, 8}},     {1, {10, 20, 30, 40, 12, 24, 36, 48}},
        {2, {10, 20, 30, 40, 2, 4, 6, 8}},     {3, {10, 20, 30, 40, 7, 14, 21, 28}},
        {4, {10, 20, 30, 40, 12, 24, 36, 48}},
    };
    for (const Case& c : cases)
    {
        const Bytes row = {c.filter, 10, 20, 30, 40, 2, 4, 6, 8};
        // Filled with a value the expected rows do not contain, so an output byte left unwritten
        // shows up. The row size passed below includes the leading filter byte.
        Bytes out(8, 0xCD);
        EXPECT_TRUE(AssetManager::PngUnfilterRow(row.data(), nullptr, out.data(), row.size(), 4));
        EXPECT_EQ(out, c.expected) << "filter " << int(c.filter);
    }
}

TEST(PngDecoder, RgbRowsReadThePreviousRgbaRowPastItsAlpha)
{
    // The previous output row carries alpha bytes that must never take part.
    const Bytes previous = {100, 110, 120, 255, 130, 140, 150, 255};
    struct Case
    {
        uint8_t filter;
        Bytes expected;
    };
    // Red of pixel 1 with filter 3: left 51 and up 130 average to 90, plus 4 is 94. With filter 4:
    // left 101, up 130 and upper left 100 give p = 131, at distances 30, 1 and 31, so up wins and
    // 130 + 4 = 134.
    const Case cases[] = {
        {2, {101, 112, 123, 255, 134, 145, 156, 255}},
        {3, {51, 57, 63, 255, 94, 103, 112, 255}},
        // Paeth: pixel 0 takes up; pixel 1 has left 51.., up 130.., upper-left 100..: p nearest to up.
        {4, {101, 112, 123, 255, 134, 145, 156, 255}},
    };
    for (const Case& c : cases)
    {
        const Bytes row = {c.filter, 1, 2, 3, 4, 5, 6};
        Bytes out(8, 0xCD);
        EXPECT_TRUE(AssetManager::PngUnfilterRow(row.data(), previous.data(), out.data(), row.size(), 3));
        EXPECT_EQ(out, c.expected) << "filter " << int(c.filter);
    }
}

TEST(PngDecoder, LogsWhatItRefusesOrIgnores)
{
    const Bytes corrupt = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    Bytes badFilter = FilterRows(SmallRgb(), {0});
    // Index 32 is the filter byte of the third row, so two good rows come before the bad one.
    badFilter[(5 * 3 + 1) * 2] = 5;
    Bytes ihdrLong = IhdrData(5, 4, 8, 2);
    // Four bytes beyond the normal 13, which the decoder must step over to find the next chunk.
    ihdrLong.insert(ihdrLong.end(), {0xAB, 0xCD, 0xEF, 0x01});
    Bytes tooLong = FilterRows(SmallRgb(), {0});
    // One whole row more than the 64 bytes the image needs.
    tooLong.resize(tooLong.size() + 16, 0);

    struct Case
    {
        const char* what;
        Bytes file;
        // Checked only when message is not empty.
        int32_t level;
        std::string message; // empty: no line at all
        // Separate from the message, because some files are complained about and still decoded.
        bool decodes;
    };
    // Files that stop after IHDR must be refused on the header alone, since reading on would hit
    // the end of the file. The sizes sit near limits: 40000 x 40000 fits 32 bits until multiplied
    // by 4 bytes, while 30000 x 30000 x 4 = 3600000000 still fits, so that file gets as far as the
    // data length check. Lengths 769 and 770 are just over 256 palette entries of 3 bytes, and
    // 0xFFFFFFF0 would be -16 if read as a signed 32-bit number.
    const Case cases[] = {
        {"16-bit", Assemble({{"IHDR", IhdrData(5, 4, 16, 2)}}), Debug::Level::Error,
         "PNG has unsupported bit depth: 16", false},
        {"grey-scale", Assemble({{"IHDR", IhdrData(5, 4, 8, 0)}}), Debug::Level::Error,
         "PNG has unsupported colour type of:0", false},
        {"palette colour type", Assemble({{"IHDR", IhdrData(5, 4, 8, 3)}}), Debug::Level::Error,
         "PNG has unsupported colour type of:3", false},
        {"compression 1", Assemble({{"IHDR", IhdrData(5, 4, 8, 6, 1)}}), Debug::Level::Error,
         "PNG has unknown compression method: 1", false},
        {"filter method 1", Assemble({{"IHDR", IhdrData(5, 4, 8, 6, 0, 1)}}), Debug::Level::Error,
         "PNG has unknown filter method: 1", false},
        {"interlaced", Assemble({{"IHDR", IhdrData(5, 4, 8, 6, 0, 0, 1)}}), Debug::Level::Error,
         "PNG has unsupported interlace method: 1", false},
        {"filter type 5", Assemble({SmallIhdr(), {"IDAT", Compress(badFilter)}, {"IEND", {}}}),
         Debug::Level::Error, "PNG has inavlid filter method: 5", false},
        {"chunk before header", Assemble({{"tEXt", ToBytes("a\0b")}, SmallIhdr()}), Debug::Level::Error,
         "PNG file does not start with a header chunk, instead found: tEXt", false},
        {"IEND before header", Assemble({{"IEND", {}}}), Debug::Level::Error,
         "PNG file does not start with a header chunk, instead found: IEND", false},
        {"corrupt data", Assemble({SmallIhdr(), {"IDAT", corrupt}, {"IEND", {}}}), Debug::Level::Error,
         "Failed to decompress png data: Data error", false},
        {"more data than rows", Assemble({SmallIhdr(), {"IDAT", Compress(tooLong)}, {"IEND", {}}}),
         Debug::Level::Error, "Failed to decompress png data: Buffer error", false},
        {"RGBA size above 32 bits", Assemble({{"IHDR", IhdrData(40000, 40000, 8, 6)}, {"IEND", {}}}),
         Debug::Level::Error, "Failed to decompress png data: data too big!", false},
        {"row size above 32 bits", Assemble({{"IHDR", IhdrData(0xFFFFFFFF, 1, 8, 6)}, {"IEND", {}}}),
         Debug::Level::Error, "Failed to decompress png data: data too big!", false},
        {"palette of 769 bytes", SmallWith({{"PLTE", Bytes(769, 1)}}), Debug::Level::Error,
         "PNG file has invalid palette size: 769", true},
        {"palette of 770 bytes", SmallWith({{"PLTE", Bytes(770, 1)}}), Debug::Level::Error,
         "PNG file has invalid palette size: 770", true},
        {"palette of 6 bytes", SmallWith({{"PLTE", Bytes(6, 1)}}), Debug::Level::Error, "", true},
        {"tEXt", SmallWith({{"tEXt", ToBytes("Title")}}, {{"tIME", Bytes(7)}}), Debug::Level::Debug, "",
         true},
        {"zTXt", SmallWith({{"zTXt", ToBytes("x")}}), Debug::Level::Debug, "Ignoring unknown PNG chunk zTXt",
         true},
        {"unknown critical", SmallWith({}, {{"ABCD", Bytes(3)}}), Debug::Level::Error,
         "PNG file has unknown critical chunk: ABCD", true},
        {"second header", SmallWith({SmallIhdr()}), Debug::Level::Warning,
         "PNG file has multiple header chunks", true},
        {"17-byte header", Assemble({{"IHDR", ihdrLong}, {"IDAT", SmallIdat()}, {"IEND", {}}}),
         Debug::Level::Warning, "PNG file has unknown header size: 17", true},
        {"zero width", Assemble({{"IHDR", IhdrData(0, 4, 8, 6)}}), Debug::Level::Error,
         "PNG has invalid image size: 0x4", false},
        {"zero height", Assemble({{"IHDR", IhdrData(4, 0, 8, 6)}}), Debug::Level::Error,
         "PNG has invalid image size: 4x0", false},
        {"no data", Assemble({SmallIhdr(), {"IEND", {}}}), Debug::Level::Error,
         "Failed to decompress png data: Data error", false},
        {"huge image from a few bytes",
         Assemble({{"IHDR", IhdrData(30000, 30000, 8, 2)}, {"IDAT", SmallIdat()}, {"IEND", {}}}),
         Debug::Level::Error, "PNG image data is too short: ", false},
        {"chunk length above 2^31-1", Concat(Assemble({SmallIhdr()}), Raw("IDAT", 0x80000000u)),
         Debug::Level::Error, "PNG file has invalid chunk length: 2147483648", false},
        {"ancillary length that would walk backwards",
         Concat(Assemble({SmallIhdr()}), Raw("teSt", 0xFFFFFFF0u)), Debug::Level::Error,
         "PNG file has invalid chunk length: 4294967280", false},
        {"bad signature", Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0B, 0, 0, 0, 0},
         Debug::Level::Error, "PNG file has invalid header", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto bitmap = Decode(c.file);
        EXPECT_EQ(bitmap != nullptr, c.decodes);
        if (c.message.empty())
        {
            // The streamed text is evaluated only on failure, when there is a first line to show.
            EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].message;
        }
        else
        {
            // Exactly one line: a refusal must not set off further messages. The assertion also
            // guards the indexing below.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].category, "AssetManager");
            EXPECT_EQ(log.Lines()[0].level, c.level);
            // rfind from position 0 is a prefix test, which lets a message end in details the
            // table leaves out.
            EXPECT_EQ(log.Lines()[0].message.rfind(c.message, 0), 0u) << log.Lines()[0].message;
        }
        // The 80 bytes compared are 5 x 4 pixels of 4 bytes.
        if (bitmap != nullptr)
        {
            // Every accepted file here carries the small image; the walk stayed in step.
            EXPECT_EQ(Bytes(bitmap->pixels.get(), bitmap->pixels.get() + 80), ToRgba(SmallRgb()));
        }
    }
}

TEST(PngDecoder, FilesEndingEarlyRaiseTheShortRead)
{
    const Bytes whole = SmallWith({});
    // An empty chunk takes 12 bytes (length, type, CRC), so the first case loses exactly IEND.
    // Byte 20 is 4 bytes into the IHDR data, after 8 of signature and 8 of length and type.
    // 0x7FFFFFFF is the largest length not refused as invalid, so those cases fail in reading and
    // not in the length check.
    const Bytes cases[] = {
        Bytes(whole.begin(), whole.end() - 12),                               // no IEND
        Bytes(whole.begin(), whole.begin() + 20),                             // inside IHDR
        Concat(Assemble({SmallIhdr()}), Raw("IDAT", 0x7FFFFFFF, Bytes(100))), // IDAT past the end
        Concat(Assemble({SmallIhdr()}), Raw("tEXt", 0x7FFFFFFF)),             // ancillary past the end
        PngSignature(),
    };
    for (const Bytes& file : cases)
    {
        LogCapture log;
        EXPECT_THROW(Decode(file), FileSystem::SerializerError);
        EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal, "Unexpected end of file"));
    }
}

TEST(PngDecoder, LoaderTurnsRefusalIntoTheCheckerboard)
{
    TempDirectory dir;
    const std::string path = WriteFile(dir, "deep.png", Assemble({{"IHDR", IhdrData(5, 4, 16, 2)}}));
    LogCapture log;
    auto bitmap = AssetManager::LoadBitmap(path);
    EXPECT_EQ(bitmap, AssetManager::GetDefaultBitmap());
    // Stops the test before the indexing if lines are missing. The decoder's reason comes before
    // the loader's own message, which names the path.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[1].message, "PNG has unsupported bit depth: 16");
    EXPECT_EQ(log.Lines()[2].message, "Failed to load bitmap \"" + path + "\"");

    const std::string good = WriteFile(dir, "good.png", SmallWith({}));
    auto decoded = AssetManager::LoadBitmap(good);
    ASSERT_EQ(decoded->width, 5u);
    // Through LoadBitmap the bitmap is named after the full path it was loaded from.
    EXPECT_EQ(decoded->name, good);
}

TEST(PngDecoder, RowsMissingFromTheDataAreZero)
{
    // Two of the four rows of the small RGB image, then the stream ends.
    Bytes twoRows = FilterRows(SmallRgb(), {0});
    // Each filtered row is 1 + 15 = 16 bytes, so this keeps two complete rows and the cut falls on
    // a row border.
    twoRows.resize(16 * 2);
    auto bitmap = Decode(Assemble({SmallIhdr(), {"IDAT", Compress(twoRows)}, {"IEND", {}}}));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, 5u);
    ASSERT_EQ(bitmap->height, 4u);
    const RawImage& image = SmallRgb();
    for (uint32_t y = 0; y < 4; ++y)
    {
        for (uint32_t x = 0; x < 5; ++x)
        {
            const uint8_t* pixel = &bitmap->pixels[(y * 5 + x) * 4];
            for (int c = 0; c < 3; ++c)
            {
                // Filter 0 stores rows unchanged, so the first two match the source directly. The
                // missing rows are black but still opaque, as the alpha check below shows.
                uint8_t expected = y < 2 ? image.data[(y * 5 + x) * 3 + c] : 0;
                EXPECT_EQ(pixel[c], expected) << x << "," << y << " channel " << c;
            }
            EXPECT_EQ(pixel[3], 255) << x << "," << y;
        }
    }
}
