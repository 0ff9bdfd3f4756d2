/*
 * Checks image format detection, bitmap loading with its cache and fallback, path normalisation,
 * and shader file reading, mostly by writing real files into a temporary directory and comparing
 * results with captured log lines. Small builders produce the file bytes, and one pixel check
 * recognises the fallback bitmap. The bitmap cache is state that outlives a test: it holds bitmaps
 * weakly, so the log wording depends on whether a path is new, live or expired. That makes the
 * order of loads, resets and purges inside a test part of what is being tested.
 */
#include "Assets/AssetManager.h"
#include "Assets/ImageFiles.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSerializerBinary.h"
#include "Support/LogCapture.h"
#include "Support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TestSupport;
using AssetManager::ImageFormat;

namespace
{
// Taking the larger of the two sizes means this only ever lengthens: a 4-byte TIF signature
// becomes 32 bytes, while input longer than size is left whole. The padding matters because
// detection throws on a file that is too short, even when its first bytes match a format.
Bytes Padded(Bytes start, size_t size = 32)
{
    start.resize(std::max(size, start.size()), 0x11);
    return start;
}

// Gives 58 bytes: 40 of filler, then the 18-byte footer. The literal has 17 characters, so the
// array's last byte is the terminating NUL, which belongs to the signature and is copied with it.
Bytes TgaFile()
{
    const char footer[18] = "TRUEVISION-XFILE.";
    Bytes file(40 + sizeof footer, 0x22);
    std::memcpy(file.data() + 40, footer, sizeof footer);
    return file;
}

// The width of 3 is what tests look at to tell a decoded file from the checkerboard, which is 4
// wide.
Bytes SmallPng(uint32_t seed = 1)
{
    return MakePng(MakeImage(3, 2, 4, seed), {0});
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The size is tested before any pixel is read, which keeps the loops inside a 4 by 4 image of
// 4-byte pixels. The name matters too: a bitmap loaded from a file carries its path instead of
// "NULL".
bool IsCheckerboard(const Graphics::Bitmap& bitmap)
{
    if (bitmap.width != 4 || bitmap.height != 4 || bitmap.name != "NULL" || !bitmap.pixels)
        return false;
    for (uint32_t y = 0; y < 4; ++y)
    {
        for (uint32_t x = 0; x < 4; ++x)
        {
            // Squares with an even x + y are 255, 0, 255 and the others are black, all with a
            // fourth byte of 255. For x = 1, y = 2 the sum is 3, so v is 0 and the pixel starts at
            // byte (2 * 4 + 1) * 4 = 36.
            const uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            const uint8_t* p = &bitmap.pixels[(y * 4 + x) * 4];
            if (p[0] != v || p[1] != 0 || p[2] != v || p[3] != 255)
                return false;
        }
    }
    return true;
}
} // namespace

TEST(AssetManager, DetectsFormatsBySignatureAndKeepsThePosition)
{
    struct Case
    {
        const char* what;
        Bytes file;
        ImageFormat expected;
    };
    const Case cases[] = {
        {"PNG", Padded(PngSignature()), AssetManager::PNG},
        {"PNG signature with one byte wrong", Padded({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0B}),
         AssetManager::NotRecognised},
        {"BMP", Padded(ToBytes("BMxxxxxx")), AssetManager::BMP},
        {"GIF87a", Padded(ToBytes("GIF87a")), AssetManager::GIF},
        {"GIF89a", Padded(ToBytes("GIF89a")), AssetManager::GIF},
        {"GIF88a", Padded(ToBytes("GIF88a")), AssetManager::NotRecognised},
        {"TIF Intel", Padded({0x49, 0x49, 0x2A, 0x00}), AssetManager::TIF},
        {"TIF Motorola", Padded({0x4D, 0x4D, 0x00, 0x2A}), AssetManager::TIF},
        {"TIF mixed", Padded({0x49, 0x49, 0x00, 0x2A}), AssetManager::NotRecognised},
        {"JPEG JFIF", Padded({0xFF, 0xD8, 0xFF, 0xE0}), AssetManager::JPEG},
        {"JPEG Exif", Padded({0xFF, 0xD8, 0xFF, 0xE1}), AssetManager::NotRecognised},
        {"TGA footer", TgaFile(), AssetManager::TGA},
        {"TGA footer without NUL",
         []
         {
             Bytes f = TgaFile();
             // Overwrites the NUL at offset 57, so a match on the 17 visible characters alone is
             // not enough.
             f.back() = '!';
             return f;
         }(),
         AssetManager::NotRecognised},
        {"18 bytes of TGA footer only",
         []
         {
             Bytes f = TgaFile();
             // Keeps offsets 40 to 57 only. The footer then starts at offset 0, the shortest file
             // in which it can be found.
             return Bytes(f.end() - 18, f.end());
         }(),
         AssetManager::TGA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileSystem::FileSerializerBinary reader(OpenBytes(c.file));
        reader.Seek(0, 0);
        EXPECT_EQ(AssetManager::DetectImageFormat(reader), c.expected);
        // The position must be back at the start for recognised and unrecognised files alike, so
        // that whoever reads next sees the signature again.
        EXPECT_EQ(reader.Tell(), 0);
    }
}

// The bytes begin with a valid BMP signature, yet the length decides: called directly, detection
// throws. LoadBitmap lets no exception out for the same bytes; it logs the failure and returns the
// checkerboard.
TEST(AssetManager, FiveByteFileEndsDetectionWithShortRead)
{
    FileSystem::FileSerializerBinary reader(OpenBytes(ToBytes("BM123")));
    EXPECT_THROW(AssetManager::DetectImageFormat(reader), FileSystem::SerializerError);

    TempDirectory dir;
    const std::string path = WriteFile(dir, "five.bmp", ToBytes("BM123"));
    LogCapture log;
    auto bitmap = AssetManager::LoadBitmap(path);
    EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal, "Unexpected end of file"));
    EXPECT_TRUE(log.Contains("AssetManager", Debug::Level::Error, "Failed to load bitmap " + Quoted(path)));
    EXPECT_TRUE(IsCheckerboard(*bitmap));
}

TEST(AssetManager, UnsupportedAndUnknownFormatsGiveTheCheckerboard)
{
    struct Case
    {
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {Padded(ToBytes("GIF89a")), "Loading GIF images is not supported: "},
        {Padded(ToBytes("GIF87a")), "Loading GIF images is not supported: "},
        {TgaFile(), "Loading TGA images is not supported: "},
        {Padded({0x4D, 0x4D, 0x00, 0x2A}), "Loading TIF images is not supported: "},
        {Padded({0x49, 0x49, 0x2A, 0x00}), "Loading TIF images is not supported: "},
        {Padded({0xFF, 0xD8, 0xFF, 0xE0}), "Loading JPEG images is not supported: "},
        {Padded({0xFF, 0xD8, 0xFF, 0xE1}), "Could not detect bitmap format for "},
    };
    TempDirectory dir;
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = WriteFile(dir, "image" + std::to_string(index++) + ".bin", c.file);
        SCOPED_TRACE(c.message);
        {
            // This capture ends with its block, before the next one starts, so the three lines
            // counted below come from LoadBitmap alone. The direct call reports failure as null;
            // LoadBitmap turns that null into the checkerboard.
            LogCapture direct;
            EXPECT_EQ(AssetManager::LoadBitmapFile(path.c_str()), nullptr);
            EXPECT_TRUE(direct.Contains("AssetManager", Debug::Level::Error, c.message + Quoted(path)));
        }
        LogCapture log;
        auto bitmap = AssetManager::LoadBitmap(path);
        EXPECT_TRUE(IsCheckerboard(*bitmap));
        // An ASSERT rather than an EXPECT, because the lines below index the list and must not run
        // when it is shorter.
        ASSERT_EQ(log.Lines().size(), 3u);
        EXPECT_EQ(log.Lines()[0].message, "Loading bitmap " + Quoted(path));
        EXPECT_EQ(log.Lines()[1].message, c.message + Quoted(path));
        EXPECT_EQ(log.Lines()[2].message, "Failed to load bitmap " + Quoted(path));
    }
}

// A failure must not be remembered: the second attempt logs the same three lines, starting with
// "Loading" and not "Reloading". Comparing pointers shows that the caller gets the shared default
// bitmap, not a copy of it.
TEST(AssetManager, MissingFileIsTriedAgainOnEveryRequest)
{
    TempDirectory dir;
    const std::string path = (dir.Path() / "missing.png").string();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        LogCapture log;
        auto bitmap = AssetManager::LoadBitmap(path);
        EXPECT_TRUE(IsCheckerboard(*bitmap));
        EXPECT_EQ(bitmap, AssetManager::GetDefaultBitmap());
        ASSERT_EQ(log.Lines().size(), 3u);
        EXPECT_EQ(log.Lines()[0].message, "Loading bitmap " + Quoted(path));
        EXPECT_EQ(log.Lines()[1].message,
                  "Failed to open bitmap file " + Quoted(path) + ": " + std::strerror(ENOENT));
        EXPECT_EQ(log.Lines()[1].level, Debug::Level::Error);
        EXPECT_EQ(log.Lines()[2].message, "Failed to load bitmap " + Quoted(path));
    }
    // Written later, the file is found on the next request.
    WriteFile(dir, "missing.png", SmallPng());
    auto bitmap = AssetManager::LoadBitmap(path);
    EXPECT_EQ(bitmap->width, 3u);
}

TEST(AssetManager, ReadErrorInsideDecodingGivesTheCheckerboard)
{
    // A regular file whose first bytes cannot be read: address 0 of the process's memory.
    LogCapture log;
    // Relies on Linux's /proc. Opening succeeds and the first read fails with EIO, so this takes a
    // different path from a missing file, which fails on opening.
    auto bitmap = AssetManager::LoadBitmap("/proc/self/mem");
    EXPECT_TRUE(IsCheckerboard(*bitmap));
    EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Fatal,
                             std::string("An error occured while reading a file: ") + std::strerror(EIO)));
}

TEST(AssetManager, DefaultBitmapIsOneSharedCheckerboard)
{
    auto first = AssetManager::GetDefaultBitmap();
    auto second = AssetManager::GetDefaultBitmap();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(IsCheckerboard(*first));
    EXPECT_EQ(first->texture, 0u);
}

// Only ASCII letters are lowered. The characters @, [, ` and { sit directly beside A-Z and a-z in
// ASCII, so they catch a range that is off by one, and the two UTF-8 bytes of a non-ASCII capital
// stay as they are. A slash followed by a backslash becomes two slashes; they are not merged.
TEST(AssetManager, NormalisePathLowersEverythingAndTurnsBackslashes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Sprites\\Ship.PNG", "sprites/ship.png"},  {"C:\\Game\\Data\\A.bmp", "c:/game/data/a.bmp"},
        {"already/lower.png", "already/lower.png"}, {"MiXeD/\\Z@[`{", "mixed//z@[`{"},
        {"\xC3\x84.png", "\xC3\x84.png"},           {"", ""},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(AssetManager::NormalisePath(path), key);
}

TEST(AssetManager, PathsDifferingInCaseAndSlashesShareOneBitmap)
{
    TempDirectory dir;
    WriteFile(dir, "sprites/ship.png", SmallPng());
    const std::string base = dir.Path().string();
    const std::string first = base + "/sprites/ship.png";
    const std::string second = base + "\\Sprites\\Ship.PNG";

    // Declared outside the block so that the bitmap stays alive after the first capture ends;
    // otherwise the requests below would have to decode again.
    std::shared_ptr<Graphics::Bitmap> a;
    {
        LogCapture firstLoad;
        a = AssetManager::LoadBitmap(first);
        ASSERT_EQ(firstLoad.Lines().size(), 1u);
        EXPECT_EQ(firstLoad.Lines()[0].message, "Loading bitmap " + Quoted(first));
        EXPECT_EQ(firstLoad.Lines()[0].level, Debug::Level::Info);
    }

    LogCapture log;
    auto b = AssetManager::LoadBitmap(second);
    auto c = AssetManager::LoadBitmap(first);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // The shared bitmap keeps the spelling of the request that loaded it, not that of later ones
    // or of the normalised key.
    EXPECT_EQ(b->name, first);

    // Once every holder lets go, the next request decodes the file again. (File names are case-sensitive
    // here, so only the cache makes the second spelling work.)
    a.reset();
    b.reset();
    c.reset();
    auto again = AssetManager::LoadBitmap(first);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message, "Reloading bitmap " + Quoted(first));
    EXPECT_EQ(again->width, 3u);
}

// Goes past the cache to the file itself. On a case-sensitive file system the capitals in
// Data/Sprites must survive, so opening may turn the backslashes but not lower the path as the
// cache key does. The name stays as the caller wrote it.
TEST(AssetManager, BackslashContentPathsOpen)
{
    TempDirectory dir;
    WriteFile(dir, "Data/Sprites/ship.png", SmallPng(3));
    const std::string path = dir.Path().string() + "\\Data\\Sprites\\ship.png";
    auto bitmap = AssetManager::LoadBitmapFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->name, path);
}

TEST(AssetManager, LevelLoadKeepsBitmapsInUseWithoutSecondDecode)
{
    TempDirectory dir;
    const std::string kept = WriteFile(dir, "kept.png", SmallPng(1));
    const std::string dropped = WriteFile(dir, "dropped.png", SmallPng(2));
    const std::string stale = WriteFile(dir, "stale.png", SmallPng(3));

    // The old level uses kept and dropped; stale was used and let go earlier.
    std::vector<std::shared_ptr<Graphics::Bitmap>> oldLevel = {AssetManager::LoadBitmap(kept),
                                                               AssetManager::LoadBitmap(dropped)};
    // The returned pointer is dropped at once, so the bitmap dies here and leaves an expired cache
    // entry for the purge to remove.
    AssetManager::LoadBitmap(stale);
    Graphics::Bitmap* keptAddress = oldLevel[0].get();
    std::weak_ptr<Graphics::Bitmap> droppedWatch = oldLevel[1];

    // The level-load step of the frame.
    LogCapture log;
    AssetManager::PurgeExpiredBitmaps();
    // The counts of 2 here and 1 at the end cover the whole cache, so a bitmap still held by
    // another test would upset them.
    auto held = AssetManager::HoldLiveBitmaps();
    EXPECT_EQ(held.size(), 2u);
    // From here the held list is the only owner of the dropped bitmap. It must outlive the loading
    // of the new level, or the kept bitmap would expire too and be decoded a second time.
    oldLevel.clear();
    std::vector<std::shared_ptr<Graphics::Bitmap>> newLevel = {AssetManager::LoadBitmap(kept)};
    // The message after << is evaluated only when the check fails, which is when a first line
    // exists.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].message;
    EXPECT_EQ(newLevel[0].get(), keptAddress);
    EXPECT_FALSE(droppedWatch.expired());
    held.clear();

    EXPECT_TRUE(droppedWatch.expired());
    EXPECT_EQ(newLevel[0].get(), keptAddress);
    // The purged entry loads as new; the dropped one is met expired and reloaded.
    AssetManager::LoadBitmap(stale);
    // This bitmap expired after the purge, so its entry is still there and the log says
    // "Reloading". Both results are discarded, which leaves only the kept bitmap alive for the
    // last count.
    AssetManager::LoadBitmap(dropped);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].message, "Loading bitmap " + Quoted(stale));
    EXPECT_EQ(log.Lines()[1].message, "Reloading bitmap " + Quoted(dropped));

    // A held list after the new level holds only what it uses.
    AssetManager::PurgeExpiredBitmaps();
    auto heldNow = AssetManager::HoldLiveBitmaps();
    ASSERT_EQ(heldNow.size(), 1u);
    EXPECT_EQ(heldNow[0].get(), keptAddress);
}

TEST(AssetManager, LeakedTextureIsReported)
{
    {
        LogCapture leaked;
        auto bitmap = std::make_shared<Graphics::Bitmap>();
        EXPECT_EQ(bitmap->name, "NULL");
        EXPECT_EQ(bitmap->width, 0u);
        EXPECT_EQ(bitmap->pixels, nullptr);
        // Any value other than 0 counts as a texture still owned; no graphics call is involved.
        // The reset must happen while the capture lives, since destruction is what logs the error.
        bitmap->texture = 5;
        bitmap.reset();
        EXPECT_TRUE(leaked.Contains("Graphics", Debug::Level::Error, "Bitmap texture handle leaked!"));
    }
    LogCapture log;
    {
        Graphics::Bitmap plain;
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AssetManager, ShaderFilesReadWhole)
{
    TempDirectory dir;
    Bytes text(10000);
    // The values repeat every 251 bytes, which does not line up with power-of-two block sizes, so
    // a lost or repeated block changes the text. The pattern includes zero bytes (at 0, 251, 502
    // and so on), so reading must not stop at a NUL.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(i % 251);
    const std::string path = WriteFile(dir, "shaders/big.vert", text);
    EXPECT_EQ(AssetManager::LoadShaderFile(path.c_str()), std::string(text.begin(), text.end()));
    const std::string backslashed = dir.Path().string() + "\\shaders\\big.vert";
    EXPECT_EQ(AssetManager::LoadShaderFile(backslashed.c_str()).size(), 10000u);
    // An empty file gives the same empty string as a failed load, so the result alone cannot tell
    // them apart.
    EXPECT_EQ(AssetManager::LoadShaderFile(WriteFile(dir, "empty.frag", {}).c_str()), "");

    const std::string missing = (dir.Path() / "none.frag").string();
    LogCapture log;
    EXPECT_EQ(AssetManager::LoadShaderFile(missing.c_str()), "");
    EXPECT_TRUE(log.Contains("FileSystem", Debug::Level::Error,
                             "Failed to load shader file " + Quoted(missing) + ": " + std::strerror(ENOENT)));
    // A read error ends reading instead of retrying forever.
    EXPECT_EQ(AssetManager::LoadShaderFile("/proc/self/mem"), "");
}

// Images and shaders that are no regular files are not read: each fails at once with the reason.
TEST(AssetManager, SpecialFilesAreNotRead)
{
    TempDirectory dir;
    const std::string path = (dir.Path() / "special.png").string();
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
    {
        TestSupport::ScopedSpecialFile file(path, special.kind);
        {
            LogCapture log;
            auto bitmap = AssetManager::LoadBitmap(path);
            EXPECT_EQ(bitmap, AssetManager::GetDefaultBitmap()) << special.name;
            // The reason from the special file stands where a missing file has its system error
            // text. Bitmaps log three lines for a failure, shaders only the one checked below.
            ASSERT_EQ(log.Lines().size(), 3u) << special.name;
            EXPECT_EQ(log.Lines()[1].message,
                      "Failed to open bitmap file " + Quoted(path) + ": " + special.reason);
            EXPECT_EQ(log.Lines()[2].message, "Failed to load bitmap " + Quoted(path));
        }
        LogCapture shaderLog;
        EXPECT_EQ(AssetManager::LoadShaderFile(path.c_str()), "") << special.name;
        ASSERT_EQ(shaderLog.Lines().size(), 1u) << special.name;
        EXPECT_EQ(shaderLog.Lines()[0].message,
                  "Failed to load shader file " + Quoted(path) + ": " + special.reason);
    }
}
