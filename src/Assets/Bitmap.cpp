/*
 * Constructs and destroys bitmaps; the destructor only reports a texture still set, so its owner
 * must delete it and zero the field first.
 */
#include "Assets/Bitmap.h"

#include "Debug/Logger.h"

namespace Graphics
{
Bitmap::Bitmap() : name("NULL") {}

Bitmap::Bitmap(uint32_t bitmapWidth, uint32_t bitmapHeight, std::unique_ptr<uint8_t[]> bitmapPixels,
               std::string bitmapName)
    : width(bitmapWidth), height(bitmapHeight), name(std::move(bitmapName)), pixels(std::move(bitmapPixels))
{
}

Bitmap::~Bitmap()
{
    if (texture != 0)
        Debug::GetLogger().Log("Graphics", Debug::Level::Error, "Bitmap texture handle leaked!");
}
} // namespace Graphics
