#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components::Graphics
{
// A coloured square drawn at the owner's Transform.
struct SquareComponent : Components::Component
{
    static constexpr Components::ComponentType kType = Components::Square;

    explicit SquareComponent(const GameObjectHandle& ownerHandle)
        : Components::Component(ownerHandle), transform(Components::AcquireOwnerTransform(ownerHandle))
    {
    }

    Handle transform; // the owner's Transform
};
} // namespace Components::Graphics
