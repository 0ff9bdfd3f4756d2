#pragma once

struct lua_State;

namespace Lua
{
// How many more nested C calls (calls from C into Lua, metamethods) the state allows before Lua raises
// its "C stack overflow" error.
int CCallsLeft(lua_State* L);
} // namespace Lua
