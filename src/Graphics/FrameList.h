#pragma once

#include "Assets/Bitmap.h"
#include "Graphics/UVRect.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Graphics
{
// The images a drawable shows, in the order they were added, each with the rectangle of it that is
// drawn. A list without frames still holds one rectangle, which its first frame takes over. Frames are
// never removed. Bitmaps are shared with the asset cache.
class FrameList
{
public:
    FrameList() : uvs{kDefaultUVRect} {}

    // Appends the bitmap of the path (the fallback image when it cannot be loaded); always true.
    bool AddFrame(const std::string& path);

    size_t Count() const { return bitmaps.size(); }
    // Whether `frame` has both a bitmap and a rectangle.
    bool HasFrame(size_t frame) const { return frame < bitmaps.size() && frame < uvs.size(); }

    std::vector<std::shared_ptr<Bitmap>> bitmaps;
    std::vector<UVRect> uvs;
};
} // namespace Graphics
