#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components
{
// A sound source of an object.
struct AudioComponent : Component
{
    static constexpr ComponentType kType = Audio;

    explicit AudioComponent(const GameObjectHandle& ownerHandle)
        : Component(ownerHandle), transform(AcquireOwnerTransform(ownerHandle))
    {
    }

    Handle transform; // the owner's Transform
};
} // namespace Components
