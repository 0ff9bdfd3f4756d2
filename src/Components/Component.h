#pragma once

#include "Objects/GameObjectHandle.h"

namespace Components
{
// The head of every component record: the owner and the mark the end-of-frame sweep looks for.
struct Component
{
    explicit Component(const GameObjectHandle& ownerHandle) : owner(ownerHandle) {}

    GameObjectHandle owner;
    bool destroyed = false;
};

// The owner's Transform, added to the owner first when it has none. For the records that keep their
// owner's Transform at construction.
Handle AcquireOwnerTransform(const GameObjectHandle& owner);
} // namespace Components
