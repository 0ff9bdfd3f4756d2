#pragma once

#include "Core/vec2.h"

namespace Graphics
{
// QuadTransform::Make takes degrees; the engine keeps rotations in radians.
constexpr float kRadiansToDegrees = 57.29578f;

// The 2D part of the model-view matrix translate(position) rotate(degrees) scale(scale) translate(-pivot),
// built in single precision with the operation order of the fixed-function matrix calls, so a vertex
// placed on the CPU lands where the matrix stack would have put it.
struct QuadTransform
{
    float m0 = 1.0f, m1 = 0.0f;   // image of the x axis
    float m4 = 0.0f, m5 = 1.0f;   // image of the y axis
    float m12 = 0.0f, m13 = 0.0f; // translation

    static QuadTransform Make(const vec2& position, float degrees, const vec2& scale, const vec2& pivot)
    {
        return Oriented(position, degrees, scale).Pivoted(pivot);
    }
    // translate(position) rotate(degrees) scale(scale), without the pivot.
    static QuadTransform Oriented(const vec2& position, float degrees, const vec2& scale);
    // This transform followed by translate(-pivot): the same bits as Make with the pivot.
    QuadTransform Pivoted(const vec2& pivot) const
    {
        QuadTransform t = *this;
        const float x = -pivot.x;
        const float y = -pivot.y;
        t.m12 = m0 * x + m4 * y + m12;
        t.m13 = m1 * x + m5 * y + m13;
        return t;
    }

    vec2 Apply(float x, float y) const { return {m0 * x + m4 * y + m12, m1 * x + m5 * y + m13}; }
};
} // namespace Graphics
