/*
 * Converts and checks script arguments, moves strings and pairs between C++, tables and the Lua
 * stack, and supplies the environment that data chunks run in. Argument checks report a bad value
 * by raising a Lua error, while a non-finite float is only logged and reported through the return
 * value. The environment is built on first request and then kept in the registry of the Lua state,
 * so later requests get the same table.
 */
#include "Lua/StackHelpers.h"

#include "Debug/Logger.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <limits>

namespace Lua
{
float CheckFloat(lua_State* L, int index)
{
    return static_cast<float>(luaL_checknumber(L, index));
}

float OptFloat(lua_State* L, int index, float defaultValue)
{
    return static_cast<float>(luaL_optnumber(L, index, defaultValue));
}

void RefuseValue(const char* text)
{
    Debug::LogMessage("Physics", Debug::Level::Warning, text);
}

bool AllFinite(std::initializer_list<float> values, const char* text)
{
    for (float value : values)
    {
        // Stops at the first bad value, so one call logs at most one warning.
        if (!std::isfinite(value))
        {
            RefuseValue(text);
            return false;
        }
    }
    return true;
}

bool OptBoolean(lua_State* L, int index, bool defaultValue)
{
    index = lua_absindex(L, index);
    if (lua_isnone(L, index))
        return defaultValue;
    luaL_checktype(L, index, LUA_TBOOLEAN);
    return lua_toboolean(L, index) != 0;
}

void PushStringArray(lua_State* L, const char* const* strings, int count)
{
    luaL_checkstack(L, 2, nullptr);
    lua_createtable(L, count > 0 ? count : 0, 0);
    for (int i = 0; i < count; ++i)
    {
        if (strings[i] == nullptr)
            continue; // the entry stays nil
        lua_pushstring(L, strings[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

int32_t UnpackTable(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    luaL_checktype(L, index, LUA_TTABLE);
    lua_len(L, index);
    // A __len result that is no number reads as 0 here, so nothing is unpacked; a length of 2.7
    // unpacks two values.
    double length = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // Truncated towards zero; a length outside the 32-bit range (or NaN) is not converted blindly.
    int32_t n = 0;
    if (std::isnan(length))
        n = 0;
    else if (length >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        n = std::numeric_limits<int32_t>::max();
    else if (length <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        n = std::numeric_limits<int32_t>::min();
    else
        n = static_cast<int32_t>(length);
    if (n < 1)
        return n;
    // Raises a Lua error when the stack cannot grow by n slots, which is where a huge clamped
    // length ends.
    luaL_checkstack(L, n, nullptr);
    for (int32_t i = 1; i <= n; ++i)
        lua_geti(L, index, i);
    return n;
}

void CopyTable(lua_State* L, int from, int to)
{
    from = lua_absindex(L, from);
    to = lua_absindex(L, to);
    luaL_checkstack(L, 3, nullptr);
    lua_pushnil(L);
    while (lua_next(L, from) != 0)
    {
        // The stack goes from key, value to key, key, value: lua_settable takes the upper pair and
        // the lower key stays for the next lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, to);
    }
}

int Traceback(lua_State* L)
{
    const char* message = nullptr;
    // Any other error value leaves the message null, and the traceback is then pushed without one.
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    luaL_traceback(L, L, message, 0);
    return 1;
}

void PushReadOnlyTable(lua_State* L)
{
    luaL_checkstack(L, 1, nullptr);
    if (lua_getfield(L, LUA_REGISTRYINDEX, "ReadOnlyTable") == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    luaL_checkstack(L, 3, nullptr);
    lua_newtable(L);
    luaL_newmetatable(L, "ReadOnlyTableMeta");
    lua_pushcfunction(L, ReadOnlyNewIndex);
    lua_setfield(L, -2, "__newindex");
    // The table itself stays empty, so reads fall through to the globals and every plain
    // assignment reaches __newindex.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_setfield(L, -2, "__index");
    // Shared by every later load: no chunk may reach it through getmetatable or replace it.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    // lua_setfield pops one reference; the other remains as the result.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "ReadOnlyTable");
}

int ReadOnlyNewIndex(lua_State* L)
{
    lua_pushstring(L, "Making global variables in serialisation is not allowed");
    return lua_error(L);
}
} // namespace Lua
