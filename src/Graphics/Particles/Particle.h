#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"

#include <cstdint>

namespace Graphics::Particles
{
// One record of a particle pool. A particle is dead once its life is 0 or less.
struct Particle
{
    vec2 position;   // world units
    vec2 velocity;   // world units per second; only updaters move a particle
    vec4 colour;     // r, g, b, a
    float baseAlpha; // what fading scales from
    float baseSize;  // what scaling scales from
    float life;      // seconds left
    float maxLife;   // the life it was given; the age is maxLife - life
    float rotation;  // radians, handed to the particle shader
    float size;      // world units, handed to the particle shader
};

enum BlendMode : int32_t
{
    Normal = 0,
    Additive = 1,
    Subtractive = 2,
};
} // namespace Graphics::Particles
