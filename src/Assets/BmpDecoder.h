#pragma once

#include "Assets/Bitmap.h"

#include <memory>
#include <string>

namespace FileSystem
{
class BinarySerializer;
}

namespace AssetManager
{
// Decodes an uncompressed 24-bit Windows bitmap (12-byte core header or 40-byte and longer information
// header, either row order); null when the file is refused. A short read raises FileSystem::SerializerError.
std::shared_ptr<Graphics::Bitmap> LoadBMP(FileSystem::BinarySerializer& reader, const std::string& name);
} // namespace AssetManager
