#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"

namespace Components
{
// A Lua script run for an object; it never adds a Transform.
struct ScriptComponent : Component
{
    static constexpr ComponentType kType = Script;

    explicit ScriptComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle) {}
};
} // namespace Components
