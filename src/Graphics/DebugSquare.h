#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"

namespace Graphics
{
// A rectangle in world coordinates, queued for the next debug pass.
struct DebugSquare
{
    vec2 position;         // centre, world units
    vec2 scale;            // full width and height, world units
    vec4 colour;           // r, g, b, a
    float rotation = 0.0f; // radians, counter-clockwise
    bool wireframe = false;
};
} // namespace Graphics
