/*
 * Compares component references and builds the registry metatables through which scripts reach
 * component methods.
 */
#include "Components/ComponentScriptType.h"

#include "lua.h"

namespace Lua
{
bool SameComponent(const Components::ComponentHandle& a, const Components::ComponentHandle& b)
{
    return a.type == b.type && a.space == b.space && a.spaceId == b.spaceId && a.handle == b.handle;
}

void RegisterComponentType(lua_State* L, const char* name, const luaL_Reg* methods, int upvalues)
{
    luaL_checkstack(L, 2 + upvalues, nullptr);
    luaL_newmetatable(L, name);
    // Moves the metatable below the upvalues, which luaL_setfuncs expects on top and pops: u1 u2
    // mt becomes mt u1 u2.
    lua_insert(L, -1 - upvalues);
    luaL_setfuncs(L, methods, upvalues);
    if (lua_getfield(L, -1, "__index") == LUA_TNIL)
    {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
    }
    else
        lua_pop(L, 1);
    lua_pop(L, 1);
}
} // namespace Lua
