#pragma once

// Four single-precision components; colours are r, g, b, a from 0 to 1.
struct vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    friend constexpr bool operator==(vec4 a, vec4 b) = default;
};
