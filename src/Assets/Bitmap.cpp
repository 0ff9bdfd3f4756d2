#include "Assets/Bitmap.h"

#include "Debug/Logger.h"

namespace Graphics
{
Bitmap::Bitmap() : name("NULL") {}

Bitmap::Bitmap(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels, std::string name)
    : width(width), height(height), name(std::move(name)), pixels(std::move(pixels))
{
}

Bitmap::~Bitmap()
{
    if (texture != 0)
        Debug::GetLogger().Log("Graphics", Debug::Level::Error, "Bitmap texture handle leaked!");
}
} // namespace Graphics
