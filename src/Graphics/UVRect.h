#pragma once

namespace Graphics
{
// A texture rectangle in coordinates of the whole image (0 to 1); v = 0 is the image's top edge.
struct UVRect
{
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;

    friend constexpr bool operator==(const UVRect& a, const UVRect& b) = default;
};

// The whole image: what every new frame starts with.
inline constexpr UVRect kDefaultUVRect{0.0f, 0.0f, 1.0f, 1.0f};
} // namespace Graphics
