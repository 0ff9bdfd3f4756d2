#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components::Graphics
{
// An image drawn at the owner's Transform.
struct SpriteComponent : Components::Component
{
    static constexpr Components::ComponentType kType = Components::Sprite;

    explicit SpriteComponent(const GameObjectHandle& ownerHandle)
        : Components::Component(ownerHandle), transform(Components::AcquireOwnerTransform(ownerHandle))
    {
    }

    Handle transform; // the owner's Transform
};
} // namespace Components::Graphics
