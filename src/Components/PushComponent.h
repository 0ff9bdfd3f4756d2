#pragma once

#include "Components/ComponentType.h"
#include "Objects/Handle.h"

struct lua_State;
class Space;

namespace Components
{
struct ComponentHandle;
}

namespace Lua
{
// Pushes a new component reference with the type's metatable, or nil for the null handle or type 9. A
// handle that no longer resolves is pushed all the same; the type's check finds that out. A null space is
// fatal.
void PushComponent(lua_State* L, Space* space, Components::ComponentType type, Handle handle);

// The first steps of every component type's check: argument 1 must be a reference with the type's
// metatable (Lua's argument error otherwise), and its space must be alive (`noSpaceText` raised with the
// caller's position otherwise). The store lookup is the caller's.
Components::ComponentHandle* CheckComponentHandle(lua_State* L, Components::ComponentType type,
                                                  const char* noSpaceText);
// The reference at the index when it is a block of that type made by the engine, whatever its space;
// null otherwise.
Components::ComponentHandle* TestComponentHandle(lua_State* L, int index, Components::ComponentType type);
// As TestComponentHandle; Lua's argument error for anything else.
Components::ComponentHandle* CheckComponentReference(lua_State* L, int index, Components::ComponentType type);
} // namespace Lua
