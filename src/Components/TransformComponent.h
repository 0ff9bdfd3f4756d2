#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components
{
// An object's place in the space's hierarchy of transforms. Child lists run from the newest child.
struct TransformComponent : Component
{
    static constexpr ComponentType kType = Transform;

    explicit TransformComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle) {}

    // Takes the Transform out of its parent's child list. Only keepLocal true is supported so far.
    void ClearParent(bool keepLocal);

    Handle parent;      // in the same space's Transform store
    Handle firstChild;  // the child linked most recently
    Handle nextSibling; // the next entry of the parent's child list
};
} // namespace Components
