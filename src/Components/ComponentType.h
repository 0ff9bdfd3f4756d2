#pragma once

#include <cstdint>
#include <iterator>

namespace Components
{
// Numbers the component types; indexes a game object's handles and a space's stores. Passed around as
// signed 32-bit values, so anything outside 0 to 8 counts as invalid.
enum ComponentType : int32_t
{
    Transform = 0,
    RigidBody = 1,
    Square = 2,
    Sprite = 3,
    TextSprite = 4,
    Particle = 5,
    Audio = 6,
    Collider = 7,
    Script = 8,
    None = 9,
};

constexpr int32_t kComponentTypeCount = 9;

constexpr bool IsValidComponentType(int32_t type)
{
    return type >= 0 && type < kComponentTypeCount;
}

// The type's name, also its script type name; null for anything outside 0 to 8.
constexpr const char* ComponentTypeName(int32_t type)
{
    constexpr const char* kNames[] = {"Transform", "RigidBody", "Square",   "Sprite", "TextSprite",
                                      "Particle",  "Audio",     "Collider", "Script"};
    static_assert(std::size(kNames) == kComponentTypeCount, "one name per component type");
    return IsValidComponentType(type) ? kNames[type] : nullptr;
}
} // namespace Components
