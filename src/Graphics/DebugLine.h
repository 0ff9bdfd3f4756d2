#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"

namespace Graphics
{
// A line between two world positions, queued for the next debug pass.
struct DebugLine
{
    vec2 from;
    vec2 to;
    vec4 colour; // r, g, b, a
};
} // namespace Graphics
