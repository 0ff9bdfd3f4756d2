// The Lua build contract: errors unwind as C++ exceptions, protected calls catch only Lua's own error
// object, so an engine exception passes through lua_pcall, lua_resume and a script's pcall.
#include <gtest/gtest.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace
{
struct EngineError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

int ThrowEngineError(lua_State*)
{
    throw EngineError("engine fatal");
}

int destructorRuns = 0;
struct CountsDestruction
{
    ~CountsDestruction() { ++destructorRuns; }
};

int RaiseLuaError(lua_State* L)
{
    CountsDestruction local;
    return luaL_error(L, "lua error %d", 7);
}

struct LuaState
{
    LuaState() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        lua_register(L, "throwEngine", ThrowEngineError);
        lua_register(L, "raiseLua", RaiseLuaError);
    }
    ~LuaState() { lua_close(L); }
    lua_State* L;
};
} // namespace

TEST(LuaBuildContract, EngineExceptionPassesThroughLuaPcall)
{
    LuaState lua;
    ASSERT_EQ(luaL_loadstring(lua.L, "throwEngine()"), LUA_OK);
    EXPECT_THROW(lua_pcall(lua.L, 0, 0, 0), EngineError);
}

TEST(LuaBuildContract, EngineExceptionPassesThroughScriptPcall)
{
    LuaState lua;
    ASSERT_EQ(luaL_loadstring(lua.L, "local ok = pcall(throwEngine) caught = true"), LUA_OK);
    EXPECT_THROW(lua_pcall(lua.L, 0, 0, 0), EngineError);
}

TEST(LuaBuildContract, EngineExceptionPassesThroughResume)
{
    LuaState lua;
    lua_State* thread = lua_newthread(lua.L);
    ASSERT_EQ(luaL_loadstring(thread, "coroutine.yield() throwEngine()"), LUA_OK);
    ASSERT_EQ(lua_resume(thread, lua.L, 0), LUA_YIELD);
    EXPECT_THROW(lua_resume(thread, lua.L, 0), EngineError);
}

TEST(LuaBuildContract, LuaErrorRunsBindingDestructorsAndIsCaught)
{
    LuaState lua;
    destructorRuns = 0;
    ASSERT_EQ(luaL_loadstring(lua.L, "raiseLua()"), LUA_OK);
    ASSERT_EQ(lua_pcall(lua.L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(destructorRuns, 1);
    EXPECT_NE(std::string(lua_tostring(lua.L, -1)).find("lua error 7"), std::string::npos);

    destructorRuns = 0;
    ASSERT_EQ(luaL_dostring(lua.L, "ok, msg = pcall(raiseLua)"), LUA_OK);
    EXPECT_EQ(destructorRuns, 1);
    lua_getglobal(lua.L, "ok");
    EXPECT_FALSE(lua_toboolean(lua.L, -1));
}

TEST(LuaBuildContract, ExactlyTenStandardLibrariesAreOpen)
{
    LuaState lua;
    ASSERT_EQ(luaL_dostring(lua.L, R"(
        names = {}
        for name, value in pairs(package.loaded) do names[#names + 1] = name end
        table.sort(names)
        result = table.concat(names, ",")
    )"),
              LUA_OK);
    lua_getglobal(lua.L, "result");
    EXPECT_STREQ(lua_tostring(lua.L, -1), "_G,coroutine,debug,io,math,os,package,string,table,utf8");
    lua_getglobal(lua.L, "bit32");
    EXPECT_TRUE(lua_isnil(lua.L, -1));
}

TEST(LuaBuildContract, MathRandomUsesTheWindowsSequence)
{
    LuaState lua;
    // Seed 1, first value discarded by randomseed; the next raw value is the runtime's second one.
    ASSERT_EQ(luaL_dostring(lua.L, "math.randomseed(1) r = math.random(0, 32767)"), LUA_OK);
    lua_getglobal(lua.L, "r");
    // rand() after srand(1): 41, 18467, ... ; math.random(0, 32767) scales value/32768 onto the range.
    EXPECT_EQ(lua_tointeger(lua.L, -1), 18467);
}
