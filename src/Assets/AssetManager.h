#pragma once

#include "Assets/Bitmap.h"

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
// What DetectImageFormat recognised from the file's signature.
enum ImageFormat : int32_t
{
    NotRecognised = 0,
    PNG = 1,
    BMP = 2,
    GIF = 3,
    TGA = 4,
    TIF = 5,
    JPEG = 6,
};

// The shared bitmap of an image file, decoded once per normalised path while anything holds it. Never
// null: a file that cannot be loaded gives the default bitmap, and is tried again on the next call.
std::shared_ptr<Graphics::Bitmap> LoadBitmap(const std::string& path);
// Opens and decodes an image file; null when it cannot be decoded. Short reads raise SerializerError.
std::shared_ptr<Graphics::Bitmap> LoadBitmapFile(const char* path);
// Recognises the format from the file's signature; the read position is left where it was.
ImageFormat DetectImageFormat(FileSystem::BinarySerializer& reader);
// The 4x4 magenta and black checkerboard used in place of images that failed to load.
std::shared_ptr<Graphics::Bitmap> GetDefaultBitmap();
// The cache key of a path: backslashes become '/', A-Z become a-z.
std::string NormalisePath(std::string path);
// The whole file as text; empty when the file cannot be opened.
std::string LoadShaderFile(const char* path);
// Drops the cache entries whose bitmap has died.
void PurgeExpiredBitmaps();
// Strong references to every live cached bitmap, to keep them alive while levels load.
std::vector<std::shared_ptr<Graphics::Bitmap>> HoldLiveBitmaps();
} // namespace AssetManager
