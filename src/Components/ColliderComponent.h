#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components
{
// A collision shape of an object.
struct ColliderComponent : Component
{
    static constexpr ComponentType kType = Collider;

    explicit ColliderComponent(const GameObjectHandle& ownerHandle);

    Handle transform; // the owner's Transform
};
} // namespace Components
