// The script side of a space: one userdata per space, kept in the registry under the space's address.
#include "Objects/Space.h"

#include "Debug/Logger.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>

void Space::PushLua(lua_State* L)
{
    luaL_checkstack(L, 3, nullptr);
    lua_pushlightuserdata(L, this);
    int found = lua_rawget(L, LUA_REGISTRYINDEX);
    if (found == LUA_TUSERDATA)
        return;
    if (found != LUA_TNIL)
    {
        std::string text =
            "Space already exists in lua registry table as " + std::string(lua_typename(L, found));
        Debug::LogMessage("Space", Debug::Level::Warning, text.c_str());
    }
    lua_pop(L, 1);
    auto* block = static_cast<Space**>(lua_newuserdata(L, sizeof(Space*)));
    *block = this;
    luaL_setmetatable(L, "Space");
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
