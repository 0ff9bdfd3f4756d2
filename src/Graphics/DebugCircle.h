#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"

#include <cstdint>

namespace Graphics
{
// A circle or ellipse in world coordinates, queued for the next debug pass.
struct DebugCircle
{
    vec2 position;         // centre, world units
    vec2 scale;            // radii along x and y, world units
    vec4 colour;           // r, g, b, a
    float rotation = 0.0f; // radians, counter-clockwise
    bool wireframe = false;
    int32_t segments = 0;
};
} // namespace Graphics
