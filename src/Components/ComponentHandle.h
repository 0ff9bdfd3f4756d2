#pragma once

#include "Objects/Handle.h"

#include <cstdint>

class Space;

namespace Components
{
// The block of the script userdata that names a component: its space, its handle in that space's store
// of its type, and the type. The space's identity is kept too, so that a reference into a destroyed space
// counts as one without a space, even when another space now lives at the same address.
struct ComponentHandle
{
    Space* space = nullptr;
    Handle handle;
    uint32_t type = 9; // a Components::ComponentType
    uint64_t spaceId = 0;
    uint32_t tag = kTag; // marks a block made by the engine

    static constexpr uint32_t kTag = 0x51434f4d;

    // Whether the space is set and still alive; never touches a destroyed space.
    bool HasLiveSpace() const;
};
} // namespace Components
