#pragma once

struct lua_State;

// The globals that the Lua system defines.
namespace Lua
{
// wait(seconds): yields the seconds (0 when absent or nil) and the wait marker; resumed by the update, it
// returns the time waited, the space's time and the clock reading.
int Wait(lua_State* L);

// GetFilesInDirectory(pattern [, includeDirectories = true]): a new list of the matching entry names.
int GetFilesInDirectory(lua_State* L);
} // namespace Lua
