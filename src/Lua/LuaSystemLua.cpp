#include "Lua/LuaSystemLua.h"

#include "FileSystem/FileSystem.h"
#include "Lua/LuaSystem.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>
#include <vector>

namespace Lua
{
// The yield leaves through a jump that skips destructors (see LuaBuildConfig.h): nothing with one may be
// alive here, and the yield is the last thing done.
int Wait(lua_State* L)
{
    lua_Number seconds = luaL_optnumber(L, 1, 0.0);
    lua_pushnumber(L, seconds);
    lua_pushlightuserdata(L, LuaSystem::WaitMarker());
    // Where it cannot yield, lua_yield raises its error instead, and nothing is noted.
    if (lua_isyieldable(L))
        LuaSystem::yieldedWait = {L, seconds};
    return lua_yield(L, 2);
}

int GetFilesInDirectory(lua_State* L)
{
    const char* pattern = luaL_checkstring(L, 1);
    bool includeDirectories = OptBoolean(L, 2, true);
    std::vector<std::string> names = FileSystem::ListDirectory(pattern, includeDirectories);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer index = 1;
    for (const std::string& name : names)
    {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}
} // namespace Lua
