#pragma once

// Two single-precision components: a world position or size in world units, or a pixel position.
struct vec2
{
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr vec2 operator+(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr vec2 operator-(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr vec2 operator*(vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr vec2 operator*(float s, vec2 a) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(vec2 a, vec2 b) = default;
};
