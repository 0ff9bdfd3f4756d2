#pragma once

#include "Objects/Handle.h"

#include <cstdint>

class Space;
class GameObject;

// Names a game object: its space and its handle in that space's object store. The space's identity
// is kept too, so that a reference into a destroyed space never resolves into another space that
// happens to be allocated at the same address.
struct GameObjectHandle
{
    GameObjectHandle() = default;
    GameObjectHandle(Space* objectSpace, Handle objectHandle);

    // The object; fatal for a null or destroyed space and for a handle that does not resolve.
    // Marked objects still resolve until the sweep.
    GameObject& Get() const;
    // Get() then GameObject::GetComponent(type).
    Handle GetComponentHandle(int32_t type) const;
    // Whether the space is set and alive and the handle resolves in it; logs nothing.
    bool IsValid() const;
    // Whether the space is set and has not been destroyed.
    bool HasLiveSpace() const;

    friend bool operator==(const GameObjectHandle&, const GameObjectHandle&) = default;

    Space* space = nullptr; // not owning
    Handle handle;
    uint64_t spaceId = 0; // the space's identity when the handle was made; 0 without a space
};
