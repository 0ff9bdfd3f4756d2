// The "TextSprite" script type.
#include "Components/Graphics/TextSpriteComponent.h"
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
    TextSpriteComponent::CheckLua(L);
    static const char* const kMembers[] = {"Text", "Colour", "Visible"};
    Lua::PushStringArray(L, kMembers, 3);
    return 1;
}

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
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int SetColour(lua_State* L)
{
    TextSpriteComponent* component = TextSpriteComponent::CheckLua(L);
    float r = static_cast<float>(luaL_checknumber(L, 2));
    float g = static_cast<float>(luaL_checknumber(L, 3));
    float b = static_cast<float>(luaL_checknumber(L, 4));
    // A missing alpha keeps the one the text had.
    float a = static_cast<float>(luaL_optnumber(L, 5, component->colour.w));
    component->colour = {r, g, b, a};
    return 0;
}

int GetColour(lua_State* L)
{
    const vec4& colour = TextSpriteComponent::CheckLua(L)->colour;
    luaL_checkstack(L, 4, nullptr);
    lua_pushnumber(L, colour.x);
    lua_pushnumber(L, colour.y);
    lua_pushnumber(L, colour.z);
    lua_pushnumber(L, colour.w);
    return 4;
}

int SetVisible(lua_State* L)
{
    TextSpriteComponent* component = TextSpriteComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    component->visible = lua_toboolean(L, 2) != 0;
    return 0;
}

int GetVisible(lua_State* L)
{
    lua_pushboolean(L, TextSpriteComponent::CheckLua(L)->visible ? 1 : 0);
    return 1;
}

const luaL_Reg kTextSpriteMethods[] = {
    {"GetAllMembers", GetAllMembers}, {"SetText", SetText},       {"GetText", GetText},
    {"SetColour", SetColour},         {"SetColor", SetColour},    {"GetColour", GetColour},
    {"GetColor", GetColour},          {"SetVisible", SetVisible}, {"GetVisible", GetVisible},
    {"IsVisible", GetVisible},        {nullptr, nullptr},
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
