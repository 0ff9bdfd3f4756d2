// The "TextSprite" script type.
#include "Components/ComponentScriptType.h"
#include "Components/Graphics/GraphicsComponentLua.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

namespace Components::Graphics
{
namespace
{
int GetAllMembers(lua_State* L)
{
    // The component itself is not needed; the call raises the Lua error for a wrong argument 1.
    TextSpriteComponent::CheckLua(L);
    static const char* const kMembers[] = {"Text", "Colour", "Visible"};
    Lua::PushStringArray(L, kMembers, 3);
    return 1;
}

// A number is accepted and stored as its text, so SetText(12) gives "12". Any other non-string
// raises an error and the old text stays.
int SetText(lua_State* L)
{
    TextSpriteComponent* component = TextSpriteComponent::CheckLua(L);
    // The text ends at its first zero byte.
    component->text = luaL_checkstring(L, 2);
    return 0;
}

int GetText(lua_State* L)
{
    const std::string& text = TextSpriteComponent::CheckLua(L)->text;
    // Lua makes its own copy of the bytes, so the result does not depend on the component
    // afterwards.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// With an alpha of 0.5, SetColour(1, 0, 0) leaves 0.5, while SetColour(1, 0, 0, 1) sets it to 1.
int SetColour(lua_State* L)
{
    TextSpriteComponent* component = TextSpriteComponent::CheckLua(L);
    float r = static_cast<float>(luaL_checknumber(L, 2));
    float g = static_cast<float>(luaL_checknumber(L, 3));
    float b = static_cast<float>(luaL_checknumber(L, 4));
    // A missing alpha keeps the one the text had.
    float a = static_cast<float>(luaL_optnumber(L, 5, component->colour.w));
    // Written in one step after every argument has been read, so a wrong one leaves the old colour
    // whole.
    component->colour = {r, g, b, a};
    return 0;
}

// Both spellings of the setter use the local SetColour rather than the shared template, so the
// alpha rule holds for either.
const luaL_Reg kTextSpriteMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetText", SetText},
    {"GetText", GetText},
    {"SetColour", SetColour},
    {"SetColor", SetColour},
    {"GetColour", GetColourLua<TextSpriteComponent>},
    {"GetColor", GetColourLua<TextSpriteComponent>},
    {"SetVisible", SetVisibleLua<TextSpriteComponent>},
    {"GetVisible", GetVisibleLua<TextSpriteComponent>},
    {"IsVisible", GetVisibleLua<TextSpriteComponent>},
    {nullptr, nullptr},
};
} // namespace

TextSpriteComponent* TextSpriteComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<TextSpriteComponent>(L, "TextSprite handle has no space",
                                                    "TextSprite component is null");
}

void TextSpriteComponent::RegisterLua(lua_State* L)
{
    Lua::RegisterComponentType(L, "TextSprite", kTextSpriteMethods);
}
} // namespace Components::Graphics
