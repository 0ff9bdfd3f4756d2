/*
 * Builds the rotated, scaled axes and the translation that Pivoted and Apply then work from.
 */
#include "Graphics/QuadTransform.h"

#include <cmath>
#include <numbers>

namespace Graphics
{
QuadTransform QuadTransform::Oriented(const vec2& position, float degrees, const vec2& scale)
{
    QuadTransform t;
    t.m12 = position.x;
    t.m13 = position.y;
    if (degrees != 0.0f)
    {
        const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
        const float s = std::sin(static_cast<float>(radians));
        const float c = std::cos(static_cast<float>(radians));
        t.m0 = c;
        t.m1 = s;
        t.m4 = -s;
        t.m5 = c;
    }
    // Scaling each axis image applies the scale before the rotation: 90 degrees with scale (2, 3)
    // gives m1 near 2, m4 near -3.
    t.m0 *= scale.x;
    t.m1 *= scale.x;
    t.m4 *= scale.y;
    t.m5 *= scale.y;
    return t;
}
} // namespace Graphics
