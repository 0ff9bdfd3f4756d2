#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components::Graphics
{
// A text drawn at the owner's Transform.
struct TextSpriteComponent : Components::Component
{
    static constexpr Components::ComponentType kType = Components::TextSprite;

    explicit TextSpriteComponent(const GameObjectHandle& ownerHandle)
        : Components::Component(ownerHandle), transform(Components::AcquireOwnerTransform(ownerHandle))
    {
    }

    Handle transform; // the owner's Transform
};
} // namespace Components::Graphics
