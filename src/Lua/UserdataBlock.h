#pragma once

#include "lauxlib.h"
#include "lua.h"

#include <cstdint>

namespace Lua
{
// Scripts can give any userdata any metatable (debug.setmetatable), so an engine block is known by its
// metatable, its exact size and the tag it carries (`T::kTag` in the field `tag`).
template <class T> T* TestBlock(lua_State* L, int index, const char* metatable)
{
    void* block = luaL_testudata(L, index, metatable);
    if (block == nullptr || lua_rawlen(L, index) != sizeof(T))
        return nullptr;
    T* typed = static_cast<T*>(block);
    return typed->tag == T::kTag ? typed : nullptr;
}

// As TestBlock; Lua's argument error for anything else.
template <class T> T* CheckBlock(lua_State* L, int index, const char* metatable)
{
    luaL_checkudata(L, index, metatable);
    T* block = TestBlock<T>(L, index, metatable);
    if (block == nullptr)
        luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got another userdata", metatable));
    return block;
}
} // namespace Lua
