/*
 * Serves images and shader text to the rest of the program. A bitmap request goes through a cache
 * keyed by normalised path; on a miss the file is opened, its signature picks the decoder, and a
 * failure ends in the shared checkerboard. The cache holds weak references, so callers own the
 * bitmaps and an entry outlives its image until something erases it. Shader files are read afresh
 * on each call.
 */
#include "Assets/AssetManager.h"

#include "Assets/BmpDecoder.h"
#include "Assets/PngDecoder.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSerializerBinary.h"
#include "FileSystem/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace AssetManager
{
namespace
{
using BitmapCache = std::unordered_map<std::string, std::weak_ptr<Graphics::Bitmap>>;

BitmapCache& Cache()
{
    // A function-local static is built on first use, so the map exists even if another file's
    // static initialiser gets here first.
    static BitmapCache cache;
    return cache;
}

// Created during static initialisation, before the entry point runs.
BitmapCache& globalCache = Cache();

const char* kCategory = "AssetManager";

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// There is no bounds check: bytes must hold at least length readable bytes.
bool StartsWith(const unsigned char* bytes, const char* signature, size_t length)
{
    return std::memcmp(bytes, signature, length) == 0;
}
} // namespace

std::shared_ptr<Graphics::Bitmap> LoadBitmap(const std::string& path)
{
    // The key only serves the lookup; the file is opened with the caller's own spelling.
    std::string key = NormalisePath(path);
    auto found = globalCache.find(key);
    if (found != globalCache.end())
    {
        // Locking tests and takes ownership in one step, so the bitmap cannot die between the
        // check and the return.
        if (std::shared_ptr<Graphics::Bitmap> live = found->second.lock())
            return live;
        // Erased before loading, so a failed reload leaves no dead entry behind.
        globalCache.erase(found);
        Debug::LogMessage(kCategory, Debug::Level::Info, "Reloading bitmap " + Quoted(path));
    }
    else
    {
        Debug::LogMessage(kCategory, Debug::Level::Info, "Loading bitmap " + Quoted(path));
    }

    std::shared_ptr<Graphics::Bitmap> bitmap;
    try
    {
        bitmap = LoadBitmapFile(path.c_str());
    }
    catch (const FileSystem::FileSystemError&)
    {
        // The fatal path has already printed the reason.
        bitmap = nullptr;
    }

    if (bitmap)
    {
        // Only successes are stored. The default bitmap never enters the cache, which is why a
        // failed path is tried again.
        globalCache[key] = bitmap;
        return bitmap;
    }
    Debug::LogMessage(kCategory, Debug::Level::Error, "Failed to load bitmap " + Quoted(path));
    return GetDefaultBitmap();
}

// Bypasses the cache, so each call decodes the file anew.
std::shared_ptr<Graphics::Bitmap> LoadBitmapFile(const char* path)
{
    int error = 0;
    std::FILE* stream = FileSystem::OpenRegularFile(FileSystem::ContentPath(path).c_str(), "rb", error);
    if (stream == nullptr)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Failed to open bitmap file " + Quoted(path) + ": " +
                              FileSystem::OpenErrorText(error));
        return nullptr;
    }
    FileSystem::FileSerializerBinary reader(stream);
    reader.CheckFile();

    // Detection puts the read position back, so the decoder starts at the signature again.
    switch (DetectImageFormat(reader))
    {
    case PNG:
        return LoadPNG(reader, path);
    case BMP:
        return LoadBMP(reader, path);
    // Recognised formats without a decoder get their own message, then return null like an unknown
    // one.
    case GIF:
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Loading GIF images is not supported: " + Quoted(path));
        return nullptr;
    case TGA:
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Loading TGA images is not supported: " + Quoted(path));
        return nullptr;
    case TIF:
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Loading TIF images is not supported: " + Quoted(path));
        return nullptr;
    case JPEG:
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Loading JPEG images is not supported: " + Quoted(path));
        return nullptr;
    case NotRecognised:
        break;
    }
    Debug::LogMessage(kCategory, Debug::Level::Error, "Could not detect bitmap format for " + Quoted(path));
    return nullptr;
}

ImageFormat DetectImageFormat(FileSystem::BinarySerializer& reader)
{
    static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[4] = {0xFF, 0xD8, 0xFF, 0xE0};
    static const unsigned char kTifIntel[4] = {0x49, 0x49, 0x2A, 0x00};
    static const unsigned char kTifMotorola[4] = {0x4D, 0x4D, 0x00, 0x2A};
    // 17 characters plus the terminating zero make 18 bytes, and the comparison below includes
    // that zero.
    static const char kTga[18] = "TRUEVISION-XFILE.";

    int32_t start = reader.Tell();
    unsigned char bytes[8];
    // A file shorter than these 8 bytes ends here, since a short read raises.
    reader.Read(bytes, sizeof bytes);

    ImageFormat format = NotRecognised;
    if (std::memcmp(bytes, kPng, 8) == 0)
        format = PNG;
    else if (StartsWith(bytes, "BM", 2))
        format = BMP;
    else if (StartsWith(bytes, "GIF8", 4) &&
             (StartsWith(bytes + 4, "7a", 2) || StartsWith(bytes + 4, "9a", 2)))
        format = GIF;
    else if (std::memcmp(bytes, kJpeg, 4) == 0)
        format = JPEG;
    else if (std::memcmp(bytes, kTifIntel, 4) == 0 || std::memcmp(bytes, kTifMotorola, 4) == 0)
        format = TIF;
    else
    {
        unsigned char footer[18];
        // TGA is tested last because its mark sits in the final 18 bytes, which costs a seek away
        // from the start.
        reader.Seek(-18, 2);
        reader.Read(footer, sizeof footer);
        if (std::memcmp(footer, kTga, sizeof footer) == 0)
            format = TGA;
    }
    reader.Seek(start, 0);
    return format;
}

// Every caller shares this one object, so a change to it shows wherever an image failed to load.
// The static reference keeps it alive until exit.
std::shared_ptr<Graphics::Bitmap> GetDefaultBitmap()
{
    static std::shared_ptr<Graphics::Bitmap> defaultBitmap;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       defaultBitmap = std::make_shared<Graphics::Bitmap>();
                       if (!defaultBitmap->pixels)
                       {
                           defaultBitmap->width = 4;
                           defaultBitmap->height = 4;
                           // 4 x 4 pixels of 4 bytes each.
                           defaultBitmap->pixels = std::make_unique<uint8_t[]>(64);
                           for (uint32_t y = 0; y < 4; ++y)
                           {
                               for (uint32_t x = 0; x < 4; ++x)
                               {
                                   // Even sums are magenta, odd ones black: x = 1, y = 2 gives 3,
                                   // so v is 0 and the pixel starts at byte (2 * 4 + 1) * 4 = 36.
                                   uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
                                   uint8_t* pixel = &defaultBitmap->pixels[(y * 4 + x) * 4];
                                   pixel[0] = v;
                                   pixel[1] = 0;
                                   pixel[2] = v;
                                   pixel[3] = 255;
                               }
                           }
                       }
                   });
    return defaultBitmap;
}

// "Art\Hero.PNG" becomes "art/hero.png". Other bytes stay as they are, and "a//b" and "a/b" remain
// different keys.
std::string NormalisePath(std::string path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
}

// An empty file also gives an empty string, so only the log tells it from a failed open.
std::string LoadShaderFile(const char* path)
{
    int error = 0;
    std::FILE* stream = FileSystem::OpenRegularFile(FileSystem::ContentPath(path).c_str(), "rb", error);
    if (stream == nullptr)
    {
        Debug::GetLogger().Log("FileSystem", Debug::Level::Error,
                               "Failed to load shader file " + Quoted(path) + ": " +
                                   FileSystem::OpenErrorText(error));
        return std::string();
    }
    std::string text;
    char buffer[4096];
    // A read error ends the loop as well as the end of the file, so a failing stream cannot spin.
    while (std::feof(stream) == 0 && std::ferror(stream) == 0)
    {
        // Appends just the bytes received: 10,000 bytes arrive as 4096, 4096 and 1808. A file of
        // exactly 4096 needs a second read, which adds nothing and sets the end flag.
        size_t got = std::fread(buffer, 1, sizeof buffer, stream);
        text.append(buffer, got);
    }
    std::fclose(stream);
    return text;
}

// LoadBitmap erases a dead entry only when its own path is asked for again; this sweeps the rest.
void PurgeExpiredBitmaps()
{
    for (auto it = globalCache.begin(); it != globalCache.end();)
    {
        if (it->second.expired())
            it = globalCache.erase(it);
        else
            ++it;
    }
}

// The bitmaps stay alive as long as the caller keeps the vector, so a LoadBitmap call meanwhile
// finds them instead of decoding again.
std::vector<std::shared_ptr<Graphics::Bitmap>> HoldLiveBitmaps()
{
    std::vector<std::shared_ptr<Graphics::Bitmap>> held;
    // An upper bound, as expired entries are skipped.
    held.reserve(globalCache.size());
    for (const auto& [key, weak] : globalCache)
    {
        if (std::shared_ptr<Graphics::Bitmap> live = weak.lock())
            held.push_back(std::move(live));
    }
    return held;
}
} // namespace AssetManager
