// The "Square" script type.
#include "Components/ComponentScriptType.h"
#include "Components/Graphics/GraphicsComponentLua.h"
#include "Components/Graphics/SquareComponent.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

namespace Components::Graphics
{
namespace
{
// The list is fixed, so no component is looked up and argument 1 is not checked.
int GetAllMembers(lua_State* L)
{
    static const char* const kMembers[] = {"Colour", "Visible"};
    Lua::PushStringArray(L, kMembers, 2);
    return 1;
}

// The null pair ends the list, so new entries go above it. Both spellings of colour lead to the
// same functions.
const luaL_Reg kSquareMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetColour", SetColourLua<SquareComponent>},
    {"SetColor", SetColourLua<SquareComponent>},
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
    // The name has to equal ComponentTypeName for Square: PushComponent and the reference checks
    // look the metatable up by it.
    Lua::RegisterComponentType(L, "Square", kSquareMethods);
}
} // namespace Components::Graphics
