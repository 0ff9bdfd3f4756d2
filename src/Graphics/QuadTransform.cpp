/*
 * Folds position, rotation, scale and pivot into the six floats that Apply multiplies a point by.
 */
#include "Graphics/QuadTransform.h"

#include <cmath>
#include <numbers>

namespace Graphics
{
QuadTransform QuadTransform::Make(const vec2& position, float degrees, const vec2& scale, const vec2& pivot)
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
    t.m0 *= scale.x;
    t.m1 *= scale.x;
    t.m4 *= scale.y;
    t.m5 *= scale.y;
    const float x = -pivot.x;
    const float y = -pivot.y;
    // The pivot goes through the scaled axes, so it lands on position: scale (2, 2), pivot (0.5,
    // 0.5) and position (10, 10) without rotation give m12 = 2 * -0.5 + 10 = 9.
    t.m12 = t.m0 * x + t.m4 * y + t.m12;
    t.m13 = t.m1 * x + t.m5 * y + t.m13;
    return t;
}
} // namespace Graphics
