// The "Physics" script table.
#include "Lua/LuaSystem.h"
#include "Lua/ObjectUpvalue.h"
#include "Lua/StackHelpers.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Physics/PhysicsSystem.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>

namespace Physics
{
namespace
{
// Every function is called with a colon, so its own arguments start at 2. Upvalues: the system and
// the root space's script object.
PhysicsSystem& System(lua_State* L)
{
    return *static_cast<PhysicsSystem*>(Lua::CheckObjectUpvalue(
        L, lua_upvalueindex(1), Lua::UpvalueKind::PhysicsSystem, "PhysicsSystem method"));
}

int SetGravity(lua_State* L)
{
    PhysicsSystem& system = System(L);
    float x = Lua::CheckFloat(L, 2);
    float y = Lua::CheckFloat(L, 3);
    // Values that are not finite would turn every body's velocity and position into NaN.
    if (!Lua::AllFinite({x, y}, "Gravity must be finite, keeping the old gravity"))
        return 0;
    system.gravity = {x, y};
    return 0;
}

int GetGravity(lua_State* L)
{
    PhysicsSystem& system = System(L);
    lua_pushnumber(L, system.gravity.x);
    lua_pushnumber(L, system.gravity.y);
    return 2;
}

int SetDrag(lua_State* L)
{
    PhysicsSystem& system = System(L);
    float drag = Lua::CheckFloat(L, 2);
    if (!Lua::AllFinite({drag}, "Drag must be finite, keeping the old drag"))
        return 0;
    system.drag = drag;
    return 0;
}

int GetDrag(lua_State* L)
{
    lua_pushnumber(L, System(L).drag);
    return 1;
}

// Raycast(ox, oy, dx, dy [, ignoreGroup]): one table {Object, Hit = {x, y}, Distance} per hit, each a
// result of its own, nearest first. Always asks the root space.
int RaycastLua(lua_State* L)
{
    PhysicsSystem& system = System(L);
    luaL_checkudata(L, lua_upvalueindex(2), "Space");
    Space* space = Space::TestLua(L, lua_upvalueindex(2));
    if (space == nullptr)
        return luaL_error(L, "PhysicsSystem method has a NULL Space!");
    vec2 origin{Lua::CheckFloat(L, 2), Lua::CheckFloat(L, 3)};
    vec2 direction{Lua::CheckFloat(L, 4), Lua::CheckFloat(L, 5)};
    uint16_t ignoreGroup = 0;
    if (!lua_isnoneornil(L, 6))
        ignoreGroup = static_cast<uint16_t>(static_cast<lua_Unsigned>(luaL_checkinteger(L, 6)) & 0xFFFFu);

    std::vector<RaycastHit> hits = system.Raycast(*space, origin, direction, ignoreGroup);
    luaL_checkstack(L, static_cast<int>(std::min<size_t>(hits.size(), 1000000)) + 22, nullptr);
    int pushed = 0;
    for (const RaycastHit& hit : hits)
    {
        // Pushing an object runs no script, so the hits' owners stay valid through the loop.
        if (!hit.owner.IsValid())
            continue;
        lua_createtable(L, 0, 3);
        hit.owner.Get().PushLua(L);
        lua_setfield(L, -2, "Object");
        lua_createtable(L, 2, 0);
        lua_pushnumber(L, hit.point.x);
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, hit.point.y);
        lua_rawseti(L, -2, 2);
        lua_setfield(L, -2, "Hit");
        lua_pushnumber(L, hit.distance);
        lua_setfield(L, -2, "Distance");
        ++pushed;
    }
    return pushed;
}
} // namespace

void PhysicsSystem::PushLuaTable(Lua::LuaSystem& lua, Space& rootSpace)
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 23, nullptr);
    lua_createtable(L, 0, 5);
    const luaL_Reg functions[] = {
        {"SetGravity", SetGravity}, {"GetGravity", GetGravity}, {"SetDrag", SetDrag},
        {"GetDrag", GetDrag},       {"Raycast", RaycastLua},    {nullptr, nullptr},
    };
    Lua::PushObjectUpvalue(L, this, Lua::UpvalueKind::PhysicsSystem);
    rootSpace.PushLua(L);
    luaL_setfuncs(L, functions, 2);
}
} // namespace Physics
