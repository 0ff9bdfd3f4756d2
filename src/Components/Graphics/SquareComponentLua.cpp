// The "Square" script type.
#include "Components/Graphics/SquareComponent.h"
#include "Lua/ComponentScriptType.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

namespace Components::Graphics
{
namespace
{
int GetAllMembers(lua_State* L)
{
    static const char* const kMembers[] = {"Colour", "Visible"};
    Lua::PushStringArray(L, kMembers, 2);
    return 1;
}

int SetColour(lua_State* L)
{
    SquareComponent* component = SquareComponent::CheckLua(L);
    float r = static_cast<float>(luaL_checknumber(L, 2));
    float g = static_cast<float>(luaL_checknumber(L, 3));
    float b = static_cast<float>(luaL_checknumber(L, 4));
    float a = static_cast<float>(luaL_optnumber(L, 5, 1.0));
    component->colour = {r, g, b, a};
    return 0;
}

int GetColour(lua_State* L)
{
    const vec4& colour = SquareComponent::CheckLua(L)->colour;
    luaL_checkstack(L, 4, nullptr);
    lua_pushnumber(L, colour.x);
    lua_pushnumber(L, colour.y);
    lua_pushnumber(L, colour.z);
    lua_pushnumber(L, colour.w);
    return 4;
}

int SetVisible(lua_State* L)
{
    SquareComponent* component = SquareComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    component->visible = lua_toboolean(L, 2) != 0;
    return 0;
}

int GetVisible(lua_State* L)
{
    lua_pushboolean(L, SquareComponent::CheckLua(L)->visible ? 1 : 0);
    return 1;
}

const luaL_Reg kSquareMethods[] = {
    {"GetAllMembers", GetAllMembers}, {"SetColour", SetColour},  {"SetColor", SetColour},
    {"GetColour", GetColour},         {"GetColor", GetColour},   {"SetVisible", SetVisible},
    {"GetVisible", GetVisible},       {"IsVisible", GetVisible}, {nullptr, nullptr},
};
} // namespace

SquareComponent* SquareComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<SquareComponent>(L, "Square handle has no space", "Square component is null");
}

void SquareComponent::RegisterLua(lua_State* L)
{
    Lua::RegisterComponentType(L, "Square", kSquareMethods);
}
} // namespace Components::Graphics
