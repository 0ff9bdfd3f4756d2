// The "Square" script type.
#include "Components/Graphics/GraphicsComponentLua.h"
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

const luaL_Reg kSquareMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetColour", SetColour},
    {"SetColor", SetColour},
    {"GetColour", GetColourLua<SquareComponent>},
    {"GetColor", GetColourLua<SquareComponent>},
    {"SetVisible", SetVisibleLua<SquareComponent>},
    {"GetVisible", GetVisibleLua<SquareComponent>},
    {"IsVisible", GetVisibleLua<SquareComponent>},
    {nullptr, nullptr},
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
