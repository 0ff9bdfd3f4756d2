#pragma once

#include "Lua/LuaSystem.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <string>

namespace LuaTests
{
// A test with an initialised Lua system of its own, closed at the end.
class LuaStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lua.Initialize(nullptr));
        L = lua.state;
    }
    void TearDown() override { lua.Shutdown(); }

    // Runs a chunk in a protected call; returns the error text, or "" on success.
    std::string Run(const std::string& code)
    {
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
        {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }
    // Reads a global as text through tostring.
    std::string Global(const char* name)
    {
        lua_getglobal(L, name);
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }

    Lua::LuaSystem lua;
    lua_State* L = nullptr;
};
} // namespace LuaTests
