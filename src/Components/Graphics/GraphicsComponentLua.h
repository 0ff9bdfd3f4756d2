#pragma once

#include "lauxlib.h"
#include "lua.h"

namespace Components::Graphics
{
// Script methods that every drawable type shares. T is the component record: a static CheckLua(L) for
// argument 1, a vec4 `colour` and a bool `visible`.

// Pushes the four numbers in order.
inline void PushNumbers(lua_State* L, float a, float b, float c, float d)
{
    luaL_checkstack(L, 4, nullptr);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    lua_pushnumber(L, c);
    lua_pushnumber(L, d);
}

// SetColour(r, g, b [, a]): a missing alpha is 1.
template <class T> int SetColourLua(lua_State* L)
{
    T* component = T::CheckLua(L);
    float r = static_cast<float>(luaL_checknumber(L, 2));
    float g = static_cast<float>(luaL_checknumber(L, 3));
    float b = static_cast<float>(luaL_checknumber(L, 4));
    float a = static_cast<float>(luaL_optnumber(L, 5, 1.0));
    component->colour = {r, g, b, a};
    return 0;
}

// GetColour: r, g, b, a.
template <class T> int GetColourLua(lua_State* L)
{
    const auto& colour = T::CheckLua(L)->colour;
    PushNumbers(L, colour.x, colour.y, colour.z, colour.w);
    return 4;
}

// SetVisible(on): on must be a boolean.
template <class T> int SetVisibleLua(lua_State* L)
{
    T* component = T::CheckLua(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    component->visible = lua_toboolean(L, 2) != 0;
    return 0;
}

// GetVisible / IsVisible: one boolean.
template <class T> int GetVisibleLua(lua_State* L)
{
    lua_pushboolean(L, T::CheckLua(L)->visible ? 1 : 0);
    return 1;
}
} // namespace Components::Graphics
