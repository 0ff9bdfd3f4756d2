/*
 * Feeds small byte sequences to FileSerializerBinary and checks the values, the file position and
 * the errors that come back. ErrorOf turns a raised SerializerError into its text, while
 * LogCapture shows that the same failure was also logged. A failed read closes the file, so the
 * order of calls on one reader matters: later reads and moves then report a bad file pointer.
 */
#include "FileSystem/FileSerializerBinary.h"
#include "Assets/ImageFiles.h"
#include "Debug/Logger.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using FileSystem::FileSerializerBinary;
using FileSystem::SerializerError;
using TestSupport::Bytes;
using TestSupport::LogCapture;
using TestSupport::OpenBytes;

namespace
{
// Runs the call and returns the SerializerError's text, or "" when nothing was raised.
template <class F> std::string ErrorOf(F call)
{
    try
    {
        call();
    }
    catch (const SerializerError& error)
    {
        return error.what();
    }
    return "";
}

Bytes StringBytes(const std::string& text)
{
    // Copying by iterator range keeps NUL bytes inside the text, which the string tests depend on.
    return Bytes(text.begin(), text.end());
}
} // namespace

TEST(FileSerializerBinary, ReadStringStopsAtNulAndConsumesIt)
{
    struct Case
    {
        std::string file;
        std::string expected;
    };
    // The explicit lengths keep the NUL and the z after it in the literal. For abc the reader
    // returns 3, stands at position 4 and reads z next. The 127, 128 and 300 character texts check
    // that length does not change this.
    const Case cases[] = {
        {std::string("abc\0z", 5), "abc"},
        {std::string("\0z", 2), ""},
        {std::string(128, 'x') + std::string("\0z", 2), std::string(128, 'x')},
        {std::string(127, 'y') + std::string("\0z", 2), std::string(127, 'y')},
        {std::string(300, 'q') + std::string("\0z", 2), std::string(300, 'q')},
    };
    for (const Case& c : cases)
    {
        FileSerializerBinary reader(OpenBytes(StringBytes(c.file)));
        std::string text = "old";
        EXPECT_EQ(reader.ReadString(text), c.expected.size());
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(reader.Tell(), static_cast<int32_t>(c.expected.size() + 1));
        EXPECT_EQ(reader.ReadU8(), 'z');
    }
}

TEST(FileSerializerBinary, ShortReadClosesTheFileAndRaisesFatally)
{
    // There is no NUL after abc, so ReadString runs into the end of the file, and that failure is
    // what closes the reader for the checks below.
    FileSerializerBinary reader(OpenBytes(StringBytes("abc")));
    {
        LogCapture log;
        std::string text;
        EXPECT_EQ(ErrorOf([&] { reader.ReadString(text); }), "Unexpected end of file");
        EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal, "Unexpected end of file"));
    }
    LogCapture log;
    EXPECT_EQ(ErrorOf([&] { reader.Tell(); }), "FileSerializerBinary has bad file pointer");
    EXPECT_TRUE(log.Contains("Serializer", Debug::Level::Fatal, "FileSerializerBinary has bad file pointer"));
    EXPECT_EQ(ErrorOf([&] { reader.Seek(0, 0); }), "FileSerializerBinary has bad file pointer");
    EXPECT_EQ(ErrorOf([&] { reader.Skip(1); }), "FileSerializerBinary has bad file pointer");
    EXPECT_EQ(ErrorOf([&] { reader.Rewind(); }), "FileSerializerBinary has bad file pointer");
    EXPECT_EQ(ErrorOf([&] { reader.ReadU32(); }), "FileSerializerBinary has bad file pointer");

    // These still work on a closed reader.
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      // Skip(0) has nothing to move and so raises no error, unlike Skip(1) above.
                      reader.Skip(0);
                      reader.Close();
                      reader.SetSwapBytes(1);
                  }),
              "");
    EXPECT_EQ(reader.GetSwapBytes(), 1u);
}

TEST(FileSerializerBinary, ReadErrorNamesTheSystemCause)
{
    // A directory opens for reading here, and reading it fails with EISDIR rather than end of file.
    TestSupport::TempDirectory dir;
    std::FILE* stream = std::fopen(dir.Path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    LogCapture log;
    FileSerializerBinary reader(stream);
    EXPECT_EQ(ErrorOf([&] { reader.ReadU8(); }),
              std::string("An error occured while reading a file: ") + std::strerror(EISDIR));
    EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal, std::strerror(EISDIR)));
}

TEST(FileSerializerBinary, IntegersSwapOnlyWhenAsked)
{
    const Bytes file = {0x00, 0x00, 0x00, 0x0D, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Case
    {
        uint32_t swap;
        uint32_t u32;
        uint16_t u16;
        uint64_t u64;
    };
    // The expected values assume a little-endian host: bytes 00 00 00 0D read as 13 << 24
    // unswapped and as 13 swapped. The swap value 7 shows that a non-zero setting other than 1
    // also swaps.
    const Case cases[] = {
        {0, 13u << 24, 0x0201, 0x0807060504030201ull},
        {1, 13, 0x0102, 0x0102030405060708ull},
        {7, 13, 0x0102, 0x0102030405060708ull},
    };
    for (const Case& c : cases)
    {
        FileSerializerBinary reader(OpenBytes(file));
        reader.SetSwapBytes(c.swap);
        EXPECT_EQ(reader.ReadU32(), c.u32);
        EXPECT_EQ(reader.ReadU16(), c.u16);
        EXPECT_EQ(reader.ReadU64(), c.u64);
        // Rewind returns to byte 0 but leaves the swap setting alone, so the signed reads must
        // give the same bit patterns.
        reader.Rewind();
        EXPECT_EQ(reader.ReadI32(), static_cast<int32_t>(c.u32));
        EXPECT_EQ(reader.ReadI16(), static_cast<int16_t>(c.u16));
        EXPECT_EQ(reader.ReadI64(), static_cast<int64_t>(c.u64));
    }
}

TEST(FileSerializerBinary, FloatsNeverSwap)
{
    Bytes file(12);
    const float f = 1.5f;
    const double d = -2.25;
    // The bytes are stored in host order, so a swap during either read would change the value.
    std::memcpy(file.data(), &f, 4);
    std::memcpy(file.data() + 4, &d, 8);
    for (uint32_t swap : {0u, 1u})
    {
        FileSerializerBinary reader(OpenBytes(file));
        reader.SetSwapBytes(swap);
        EXPECT_EQ(reader.ReadFloat(), f);
        EXPECT_EQ(reader.ReadDouble(), d);
    }
}

TEST(FileSerializerBinary, ReadOfNothingAndBools)
{
    FileSerializerBinary reader(OpenBytes({0x00, 0x02}));
    EXPECT_EQ(reader.Read(nullptr, 0), 0u);
    EXPECT_EQ(reader.ReadBytes(nullptr, 0), 0u);
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
    // Both bytes are used up by now, yet reading nothing must not count as hitting the end of the
    // file.
    EXPECT_EQ(reader.Read(nullptr, 0), 0u);
}

TEST(FileSerializerBinary, BadSeekOriginLogsAndSeeksFromTheStart)
{
    FileSerializerBinary reader(OpenBytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    reader.Skip(8);
    LogCapture log;
    // Position 8 makes the fallback visible: from the start the result is 5, from the current
    // position it would be 13.
    reader.Seek(5, 7);
    EXPECT_TRUE(log.Contains("Serializer", Debug::Level::Error, "Bad SeekOrigin passed to Seek: 7"));
    EXPECT_EQ(reader.Tell(), 5);
    // Origin 2 counts from the end, 10 - 2 = 8, and the read moves on to 9. Origin 1 counts from
    // the current position, 9 - 3 = 6, and after that read Skip(-2) goes from 7 back to 5.
    reader.Seek(-2, 2);
    EXPECT_EQ(reader.ReadU8(), 8);
    reader.Seek(-3, 1);
    EXPECT_EQ(reader.ReadU8(), 6);
    reader.Skip(-2);
    EXPECT_EQ(reader.ReadU8(), 5);
}

namespace
{
// Replaces Read only: every typed read must come through it.
class CountingReader : public FileSerializerBinary
{
public:
    using FileSerializerBinary::FileSerializerBinary;
    uint64_t Read(void* destination, uint64_t count) override
    {
        ++reads;
        return FileSerializerBinary::Read(destination, count);
    }
    int reads = 0;
};
} // namespace

TEST(FileSerializerBinary, TypedReadsGoThroughRead)
{
    // The sixteen bytes after the NUL are exactly what the later reads take: 1 + 2 + 4 + 8 + 1.
    CountingReader reader(OpenBytes(StringBytes(std::string("ab\0", 3) + std::string(16, '\1'))));
    std::string text;
    reader.ReadString(text);
    // ReadString fetches one byte per Read call: a, b and the NUL. The five reads below add one
    // call each, which gives 8.
    EXPECT_EQ(reader.reads, 3);
    reader.ReadBool();
    reader.ReadU16();
    reader.ReadI32();
    reader.ReadU64();
    reader.ReadBytes(&text[0], 1);
    EXPECT_EQ(reader.reads, 8);
}
