#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components
{
// A body moved by the physics system.
struct RigidBodyComponent : Component
{
    static constexpr ComponentType kType = RigidBody;

    explicit RigidBodyComponent(const GameObjectHandle& ownerHandle)
        : Component(ownerHandle), transform(AcquireOwnerTransform(ownerHandle))
    {
    }

    Handle transform; // the owner's Transform
};
} // namespace Components
