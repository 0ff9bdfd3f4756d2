#pragma once

#include <cstdint>

struct lua_State;

namespace Lua
{
// The engine objects that closures carry as upvalues.
enum class UpvalueKind : uint32_t
{
    Game = 1,
    PhysicsSystem = 2,
    AudioSystem = 3,
    GraphicsSystem = 4,
};

// Pushes a pointer to an engine object for a closure's upvalue, in a block no script can make: scripts
// can replace upvalues (debug.setupvalue), move them between closures and reach light userdata through
// the registry.
void PushObjectUpvalue(lua_State* L, void* object, UpvalueKind kind);

// The object in the value at `index` (an upvalue index) when it is such a block of that kind; otherwise
// the Lua error "<what> has lost its engine object".
void* CheckObjectUpvalue(lua_State* L, int index, UpvalueKind kind, const char* what);
} // namespace Lua
