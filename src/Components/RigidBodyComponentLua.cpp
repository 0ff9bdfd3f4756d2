// The "RigidBody" script type.
#include "Components/ComponentScriptType.h"
#include "Components/RigidBodyComponent.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>

namespace Components
{
namespace
{
int GetAllMembers(lua_State* L)
{
    RigidBodyComponent::CheckLua(L);
    static const char* const kMembers[] = {"Velocity", "Mass", "IgnoreDrag"};
    Lua::PushStringArray(L, kMembers, 3);
    return 1;
}

// Both numbers are stored or neither: SetVelocity(1, 0/0) leaves x as it was too.
int SetVelocity(lua_State* L)
{
    RigidBodyComponent* body = RigidBodyComponent::CheckLua(L);
    float x = Lua::CheckFloat(L, 2);
    float y = Lua::CheckFloat(L, 3);
    // A NaN or infinite velocity would carry into the Transform.
    if (!Lua::AllFinite({x, y}, "RigidBody velocity must be finite, keeping the old velocity"))
        return 0;
    body->velocity = {x, y};
    return 0;
}

int GetVelocity(lua_State* L)
{
    const vec2& velocity = RigidBodyComponent::CheckLua(L)->velocity;
    luaL_checkstack(L, 2, nullptr);
    lua_pushnumber(L, velocity.x);
    lua_pushnumber(L, velocity.y);
    return 2;
}

int SetIgnoreDrag(lua_State* L)
{
    RigidBodyComponent* body = RigidBodyComponent::CheckLua(L);
    // Only a real boolean is taken. lua_toboolean alone would count 0 as true and a missing
    // argument as false.
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    body->ignoreDrag = lua_toboolean(L, 2) != 0;
    return 0;
}

int GetIgnoreDrag(lua_State* L)
{
    lua_pushboolean(L, RigidBodyComponent::CheckLua(L)->ignoreDrag ? 1 : 0);
    return 1;
}

// The physics update and ApplyForce divide by the mass.
int SetMass(lua_State* L)
{
    RigidBodyComponent* body = RigidBodyComponent::CheckLua(L);
    float mass = Lua::CheckFloat(L, 2);
    // Infinity passes the second test, and 0 or a negative number passes the first, so both are
    // needed. NaN fails either one.
    if (!std::isfinite(mass) || !(mass > 0.0f))
    {
        Lua::RefuseValue("RigidBody mass must be finite and above 0, keeping the old mass");
        return 0;
    }
    body->mass = mass;
    return 0;
}

int GetMass(lua_State* L)
{
    lua_pushnumber(L, RigidBodyComponent::CheckLua(L)->mass);
    return 1;
}

// An immediate change of velocity: the force over the square of the mass, with no frame time.
int ApplyForce(lua_State* L)
{
    RigidBodyComponent* body = RigidBodyComponent::CheckLua(L);
    float fx = Lua::CheckFloat(L, 2);
    float fy = Lua::CheckFloat(L, 3);
    // With velocity 1, force 8 and mass 2 this gives 1 + 8 / 2 / 2 = 3. Dividing twice avoids
    // squaring the mass: for 1e-30 the square would be 0 as a float, and a force of 0 would then
    // give NaN.
    float x = body->velocity.x + fx / body->mass / body->mass;
    float y = body->velocity.y + fy / body->mass / body->mass;
    // A finite force over a very small mass can still overflow: 1e10 divided twice by 1e-20 is
    // 1e50, beyond a float. The old velocity then stays on both axes.
    if (!Lua::AllFinite({x, y},
                        "RigidBody force would make the velocity not finite, keeping the old velocity"))
        return 0;
    body->velocity = {x, y};
    return 0;
}

const luaL_Reg kRigidBodyMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetVelocity", SetVelocity},
    {"GetVelocity", GetVelocity},
    {"SetIgnoreDrag", SetIgnoreDrag},
    {"GetIgnoreDrag", GetIgnoreDrag},
    {"SetMass", SetMass},
    {"GetMass", GetMass},
    {"ApplyForce", ApplyForce},
    {nullptr, nullptr},
};
} // namespace

RigidBodyComponent* RigidBodyComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<RigidBodyComponent>(L, "RigidBody handle has no space",
                                                   "RigidBody component is null");
}

void RigidBodyComponent::RegisterLua(lua_State* L)
{
    // PushComponent attaches the metatable by type name, so this text has to equal
    // ComponentTypeName for RigidBody.
    Lua::RegisterComponentType(L, "RigidBody", kRigidBodyMethods);
}
} // namespace Components
