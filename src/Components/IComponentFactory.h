#pragma once

#include "Objects/Handle.h"

#include <cstdint>

struct GameObjectHandle;

namespace Components
{
// The interface of one component store of a space.
class IComponentFactory
{
public:
    virtual ~IComponentFactory() = default;
    // Stores a new component built from the owner and writes its handle; the owner's table is not touched.
    virtual void Create(Handle& out, const GameObjectHandle& owner) = 0;
    // Components in the store, marked ones included.
    virtual uint32_t Count() const = 0;
    // Marks the component for the next sweep; a handle that does not resolve is logged and ignored.
    virtual void Destroy(Handle handle) = 0;
    // Deletes the marked components; returns how many went.
    virtual uint32_t DeleteDestroyed() = 0;
};
} // namespace Components
