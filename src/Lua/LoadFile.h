#pragma once

struct lua_State;

namespace Lua
{
// luaL_loadfilex for regular files only: a folder, a FIFO or a device fails at once with LUA_ERRFILE
// and the message "cannot open <path>: <reason>", where luaL_loadfilex would block or read without end.
int LoadFile(lua_State* L, const char* path, const char* mode);
} // namespace Lua
