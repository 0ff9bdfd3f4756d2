#pragma once

// Script setters refuse values that would poison the simulation: a warning is logged and the caller
// keeps the old value.
namespace Physics
{
// Logs `text` as a "Physics" warning.
void RefuseValue(const char* text);
} // namespace Physics
