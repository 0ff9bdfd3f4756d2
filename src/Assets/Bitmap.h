#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Graphics
{
// A decoded image: RGBA pixels, 8 bits per channel, rows top first without padding, plus the name of the
// OpenGL texture made from them. Always held through std::shared_ptr.
class Bitmap
{
public:
    // Width and height 0, name "NULL", no pixels.
    Bitmap();
    // Takes ownership of width * height * 4 bytes of pixels.
    Bitmap(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels, std::string name);
    // Logs a leak when a texture is still set; the texture itself is not deleted here.
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    uint32_t width = 0;
    uint32_t height = 0;
    // The path the image was loaded from, as the caller spelled it.
    std::string name;
    std::unique_ptr<uint8_t[]> pixels;
    // OpenGL texture name; 0 while no texture exists. The graphics system sets and clears it.
    uint32_t texture = 0;
};
} // namespace Graphics
