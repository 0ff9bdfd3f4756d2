#pragma once

#include <initializer_list>

// Script setters refuse values that would poison the simulation: a warning is logged and the caller
// keeps the old value.
namespace Physics
{
// Logs `text` as a "Physics" warning.
void RefuseValue(const char* text);

// True when every value is finite; otherwise refuses with `text` and returns false.
bool AllFinite(std::initializer_list<float> values, const char* text);
} // namespace Physics
