// The "Physics" script table.
#include "Lua/LuaSystem.h"
#include "Physics/PhysicsSystem.h"

#include "lauxlib.h"
#include "lua.h"

namespace Physics
{
void PhysicsSystem::PushLuaTable(Lua::LuaSystem& lua, Space&)
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 23, nullptr);
    lua_createtable(L, 0, 5);
}
} // namespace Physics
