// The script side of a game object: its one userdata, cached in the registry.
#include "Objects/GameObject.h"

#include "lauxlib.h"
#include "lua.h"

void GameObject::PushLua(lua_State* L)
{
    luaL_checkstack(L, 2, nullptr);
    if (luaReference != 0)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, luaReference);
        return;
    }
    auto* block = static_cast<GameObjectHandle*>(lua_newuserdata(L, sizeof(GameObjectHandle)));
    *block = self;
    luaL_setmetatable(L, "GameObject");
    lua_pushvalue(L, -1);
    luaReference = luaL_ref(L, LUA_REGISTRYINDEX);
}
