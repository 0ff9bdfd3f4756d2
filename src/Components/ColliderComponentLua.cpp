// The "Collider" script type and the dispatch of collision events to its handlers.
#include "Components/ColliderComponent.h"
#include "Components/ComponentScriptType.h"
#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"
#include "Objects/GameObject.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <string>

namespace Components
{
namespace
{
constexpr int kDispatchRoom = 31;
const char* const kTypeNames[] = {"Circle", "AABB", nullptr};

int GetAllMembers(lua_State* L)
{
    ColliderComponent::CheckLua(L);
    static const char* const kMembers[] = {"Restitution", "Type", "Size", "Ghost"};
    Lua::PushStringArray(L, kMembers, 4);
    return 1;
}

int GetRestitution(lua_State* L)
{
    lua_pushnumber(L, ColliderComponent::CheckLua(L)->restitution);
    return 1;
}

int SetRestitution(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    float restitution = Lua::CheckFloat(L, 2);
    // A NaN radius or restitution would touch every collider or poison the velocities of the response.
    if (!Lua::AllFinite({restitution}, "Collider restitution must be finite, keeping the old restitution"))
        return 0;
    collider->restitution = restitution;
    return 0;
}

int GetType(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    lua_pushstring(L, kTypeNames[static_cast<int32_t>(collider->type)]);
    return 1;
}

int SetType(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    // A missing argument is an invalid option too.
    int type = luaL_checkoption(L, 2, "", kTypeNames);
    collider->type = static_cast<ColliderType>(type);
    return 0;
}

int GetRadius(lua_State* L)
{
    lua_pushnumber(L, ColliderComponent::CheckLua(L)->radius);
    return 1;
}

int SetRadius(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    float radius = Lua::CheckFloat(L, 2);
    if (!Lua::AllFinite({radius}, "Collider radius must be finite, keeping the old size"))
        return 0;
    collider->radius = radius;
    return 0;
}

int GetSize(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    luaL_checkstack(L, 2, nullptr);
    lua_pushnumber(L, collider->radius * 2.0f);
    lua_pushnumber(L, collider->halfHeight * 2.0f);
    return 2;
}

// Full width and height.
int SetSize(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    float width = Lua::CheckFloat(L, 2);
    float height = Lua::CheckFloat(L, 3);
    if (!Lua::AllFinite({width, height}, "Collider size must be finite, keeping the old size"))
        return 0;
    collider->radius = width / 2.0f;
    collider->halfHeight = height / 2.0f;
    return 0;
}

int GetGhost(lua_State* L)
{
    lua_pushboolean(L, ColliderComponent::CheckLua(L)->ghost ? 1 : 0);
    return 1;
}

int SetGhost(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    collider->ghost = lua_toboolean(L, 2) != 0;
    return 0;
}

int GetCollisionGroup(lua_State* L)
{
    lua_pushinteger(L, static_cast<int16_t>(ColliderComponent::CheckLua(L)->group));
    return 1;
}

int SetCollisionGroup(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    lua_Integer group = luaL_checkinteger(L, 2);
    collider->group = static_cast<uint16_t>(static_cast<lua_Unsigned>(group) & 0xFFFFu);
    return 0;
}

// Pushes the collider's handler table, creating it (and the reference) when there is none.
void PushHandlerTable(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    if (collider->handlers.Get() != 0 &&
        lua_rawgeti(L, LUA_REGISTRYINDEX, collider->handlers.Get()) == LUA_TTABLE)
        return;
    if (collider->handlers.Get() != 0)
        lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    // Looked up again: creating the table may have run a collector finaliser.
    collider = ColliderComponent::CheckLua(L);
    collider->handlers.Release(L);
    collider->handlers.Reset(reference);
}

// handlers[f] = the Spawn of the environment f was defined in, so that its events start coroutines of
// that script.
int ConnectCollision(lua_State* L)
{
    ColliderComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    luaL_checkstack(L, 4, nullptr);
    const char* name = lua_getupvalue(L, 2, 1);
    if (name == nullptr)
        return 0; // no outer names: no environment to spawn in
    if (std::strcmp(name, "_ENV") != 0)
        return luaL_error(L, "Couldn't get secret environment from function, got %s instead", name);
    // The read honours metamethods, so it can run a script: the collider is looked up again below.
    if (lua_getfield(L, 3, "Spawn") != LUA_TFUNCTION)
        return luaL_error(L, "Couldn't get Spawn() from secret environment of function");
    PushHandlerTable(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 4);
    lua_rawset(L, -3);
    return 0;
}

int DisconnectCollision(lua_State* L)
{
    ColliderComponent* collider = ColliderComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    if (collider->handlers.Get() == 0)
        return 0;
    luaL_checkstack(L, 4, nullptr);
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, collider->handlers.Get()) != LUA_TTABLE)
        return 0;
    int table = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    lua_rawset(L, table);
    lua_pushnil(L);
    if (lua_next(L, table) == 0)
    {
        collider->handlers.Release(L);
    }
    return 0;
}

const luaL_Reg kColliderMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"GetRestitution", GetRestitution},
    {"SetRestitution", SetRestitution},
    {"GetType", GetType},
    {"SetType", SetType},
    {"GetRadius", GetRadius},
    {"SetRadius", SetRadius},
    {"GetSize", GetSize},
    {"SetSize", SetSize},
    {"GetGhost", GetGhost},
    {"SetGhost", SetGhost},
    {"GetCollisionGroup", GetCollisionGroup},
    {"SetCollisionGroup", SetCollisionGroup},
    {"ConnectCollision", ConnectCollision},
    {"DisconnectCollision", DisconnectCollision},
    {nullptr, nullptr},
};

// Pushes the object's script object; false (nothing pushed) when the handle no longer resolves.
bool PushObject(lua_State* L, const GameObjectHandle& object)
{
    if (!object.IsValid())
        return false;
    object.Get().PushLua(L);
    return true;
}
} // namespace

int ColliderComponent::DispatchCollisionEvent(lua_State* L, const GameObjectHandle& other, vec2 point)
{
    if (handlers.Get() == 0)
        return 0;
    // Everything the walk needs is read now: a handler's Spawn can run any script, which may grow the
    // Collider store and move this record.
    const int32_t reference = handlers.Get();
    const GameObjectHandle self = owner;
    if (!lua_checkstack(L, kDispatchRoom))
    {
        Debug::LogError("Collider", "Error Dispatching collision event: stack overflow");
        return 0;
    }
    const int top = lua_gettop(L);
    lua_pushcfunction(L, Lua::Traceback);
    const int handler = top + 1;
    if (!PushObject(L, self) || !PushObject(L, other) ||
        lua_rawgeti(L, LUA_REGISTRYINDEX, reference) != LUA_TTABLE)
    {
        lua_settop(L, top);
        return 0;
    }
    const int ownObject = top + 2;
    const int otherObject = top + 3;
    const int table = top + 4;

    // The handlers are copied out first: a spawn may connect or disconnect handlers, and a table that
    // changes under lua_next cannot be walked.
    lua_newtable(L);
    const int list = table + 1;
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0)
    {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, list, ++count);
    }

    int started = 0;
    for (lua_Integer i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, list, i);
        const int function = lua_gettop(L);
        // A handler disconnected by an earlier spawn is not started.
        lua_pushvalue(L, function);
        if (lua_rawget(L, table) == LUA_TNIL)
        {
            lua_settop(L, list);
            continue;
        }
        lua_pushvalue(L, function);
        lua_pushvalue(L, ownObject);
        lua_pushvalue(L, otherObject);
        lua_pushnumber(L, point.x);
        lua_pushnumber(L, point.y);
        if (lua_pcall(L, 5, 0, handler) != LUA_OK)
        {
            const char* text = lua_tostring(L, -1);
            std::string message = std::string("Error Dispatching collision event: ") + (text ? text : "NULL");
            Debug::LogError("Collider", message.c_str());
            // The failing handler is disconnected; the table stays registered even when empty.
            lua_pushvalue(L, function);
            lua_pushnil(L);
            lua_rawset(L, table);
        }
        else
        {
            ++started;
        }
        lua_settop(L, list);
    }
    lua_settop(L, top);
    return started;
}

ColliderComponent* ColliderComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<ColliderComponent>(L, "Collider handle has no space",
                                                  "Collider component is null");
}

void ColliderComponent::RegisterLua(lua_State* L)
{
    Lua::RegisterComponentType(L, "Collider", kColliderMethods);
}
} // namespace Components
