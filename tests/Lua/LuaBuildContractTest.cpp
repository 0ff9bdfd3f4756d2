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
// Counts how often a C++ frame is really unwound. An error that left by a plain jump would skip
// the destructor and leave the counter unchanged.
struct CountsDestruction
{
    ~CountsDestruction() { ++destructorRuns; }
};

// luaL_error does not return, and the return statement only satisfies the signature. The 7 is
// formatted into the message, so the tests look for "lua error 7".
int RaiseLuaError(lua_State* L)
{
    CountsDestruction local;
    return luaL_error(L, "lua error %d", 7);
}

// Closes its state in the destructor, so the state is released even when a test leaves early
// through a failed ASSERT.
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
    // The chunk is loaded on the thread's own stack, while the thread itself stays on the main
    // stack, which keeps it from being collected. The first resume stops at the yield, so the
    // exception is thrown from a continued coroutine and not from a fresh one.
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

    // The counter is reset so that the script's own pcall is measured separately from lua_pcall
    // above. Each path must destroy the local exactly once.
    destructorRuns = 0;
    ASSERT_EQ(luaL_dostring(lua.L, "ok, msg = pcall(raiseLua)"), LUA_OK);
    EXPECT_EQ(destructorRuns, 1);
    lua_getglobal(lua.L, "ok");
    EXPECT_FALSE(lua_toboolean(lua.L, -1));
}

// The names are sorted because pairs gives no fixed order. "_G" comes first since the underscore
// sorts before the lowercase letters.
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
    // The range 0 to 32767 holds 32768 values, so dividing by 32768 and scaling back returns the
    // raw value unchanged.
    lua_getglobal(lua.L, "r");
    // rand() after srand(1): 41, 18467, ... ; math.random(0, 32767) scales value/32768 onto the range.
    EXPECT_EQ(lua_tointeger(lua.L, -1), 18467);
}

// Yields leave through a jump while errors still unwind: every mix of the two must behave as before.
namespace
{
// A thread anchored in the registry of the state that made it. luaL_ref pops the thread that
// lua_newthread pushed, which leaves the main stack as it was. The anchor lasts until the state is
// closed, so the LuaState must outlive this object.
struct Coroutine
{
    Coroutine(lua_State* L, const char* body) : thread(lua_newthread(L))
    {
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        EXPECT_EQ(luaL_loadstring(thread, body), LUA_OK);
    }
    // The nargs values must already be on the thread's stack. A null second argument means that no
    // other Lua thread is doing the resuming.
    int Resume(int nargs = 0) { return lua_resume(thread, nullptr, nargs); }
    lua_State* thread;
    int ref;
};

// A global that was never set reads as 0, because lua_tointeger gives 0 for nil. The scripts
// therefore store 1 for success, which a script that stopped early cannot produce.
lua_Integer GlobalInteger(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    lua_Integer value = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return value;
}
} // namespace

TEST(LuaBuildContract, YieldAcrossScriptPcallResumesInsideIt)
{
    LuaState lua;
    Coroutine co(lua.L, R"(
        local ok, doubled = pcall(function() local v = coroutine.yield(1) return v * 2 end)
        okResult = ok and 1 or 0
        doubledResult = doubled
        return 7
    )");
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    EXPECT_EQ(lua_tointeger(co.thread, -1), 1);
    // Drops the yielded 1 so that only the argument 21 is on the stack. The yield then returns 21
    // into v, pcall returns true and 42, and the chunk ends with 7.
    lua_settop(co.thread, 0);
    lua_pushinteger(co.thread, 21);
    ASSERT_EQ(co.Resume(1), LUA_OK);
    EXPECT_EQ(lua_tointeger(co.thread, -1), 7);
    EXPECT_EQ(GlobalInteger(lua.L, "okResult"), 1);
    EXPECT_EQ(GlobalInteger(lua.L, "doubledResult"), 42);
}

TEST(LuaBuildContract, ErrorsAfterYieldsAreCaughtWhereTheyWereBefore)
{
    LuaState lua;
    destructorRuns = 0;
    // Caught by the script's pcall after a yield inside it; then raised out of the coroutine.
    Coroutine co(lua.L, R"(
        local ok, message = pcall(function() coroutine.yield() raiseLua() end)
        caught = (not ok and message:find("lua error 7")) and 1 or 0
        coroutine.yield()
        raiseLua()
    )");
    // The first resume stops inside pcall. The second raises there, is caught and stops at the
    // outer yield with one destructor run. The third raises with no pcall around it, so the resume
    // itself reports the error and the count reaches 2.
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    EXPECT_EQ(GlobalInteger(lua.L, "caught"), 1);
    EXPECT_EQ(destructorRuns, 1);
    ASSERT_EQ(co.Resume(), LUA_ERRRUN);
    EXPECT_EQ(destructorRuns, 2);
    EXPECT_NE(std::string(lua_tostring(co.thread, -1)).find("lua error 7"), std::string::npos);
    // The failed thread keeps its error status, and its message stays on its own stack and not on
    // the main one.
    EXPECT_EQ(lua_status(co.thread), LUA_ERRRUN);
}

TEST(LuaBuildContract, EngineExceptionAfterYieldPassesThroughScriptPcallAndResume)
{
    LuaState lua;
    Coroutine co(lua.L, "pcall(function() coroutine.yield() throwEngine() end) caught = 1");
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    EXPECT_THROW(co.Resume(), EngineError);
    // A nil here shows that the script's pcall did not swallow the exception and carry on with the
    // next statement.
    lua_getglobal(lua.L, "caught");
    EXPECT_TRUE(lua_isnil(lua.L, -1));
}

TEST(LuaBuildContract, NestedCoroutinesYieldToTheirOwnResumer)
{
    LuaState lua;
    Coroutine co(lua.L, R"(
        local inner = coroutine.wrap(function(a)
            local b = coroutine.yield(a + 1)
            local c = coroutine.yield(b + 1)
            return c + 1
        end)
        local x = inner(1)
        local y = coroutine.yield(x)
        local z = inner(y)
        local w = coroutine.yield(z)
        return inner(w)
    )");
    // inner(1) yields 2, which the outer coroutine passes on. Resuming with 10 makes inner yield
    // 11, and resuming with 100 makes it return 101. A yield delivered to the wrong resumer would
    // break this chain of numbers.
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    EXPECT_EQ(lua_tointeger(co.thread, -1), 2);
    lua_settop(co.thread, 0);
    lua_pushinteger(co.thread, 10);
    ASSERT_EQ(co.Resume(1), LUA_YIELD);
    EXPECT_EQ(lua_tointeger(co.thread, -1), 11);
    lua_settop(co.thread, 0);
    lua_pushinteger(co.thread, 100);
    ASSERT_EQ(co.Resume(1), LUA_OK);
    EXPECT_EQ(lua_tointeger(co.thread, -1), 101);
}

TEST(LuaBuildContract, FailuresInNestedCoroutinesReachTheirResumers)
{
    LuaState lua;
    // A Lua error in the inner coroutine comes back from its resume; the outer one goes on yielding.
    Coroutine co(lua.L, R"(
        local inner = coroutine.create(function() coroutine.yield() raiseLua() end)
        coroutine.resume(inner)
        coroutine.yield()
        local ok, message = coroutine.resume(inner)
        innerFailed = (not ok and message:find("lua error 7")) and 1 or 0
        coroutine.yield()
        local fatal = coroutine.create(function() coroutine.yield() pcall(throwEngine) end)
        coroutine.resume(fatal)
        coroutine.yield()
        coroutine.resume(fatal)
        reached = 1
    )");
    // The outer coroutine stops three times: after inner has paused, after inner has failed, and
    // after fatal has paused. Only the fourth resume lets fatal throw, so the exception has to
    // cross two levels of coroutine.
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    EXPECT_EQ(GlobalInteger(lua.L, "innerFailed"), 1);
    ASSERT_EQ(co.Resume(), LUA_YIELD);
    // The engine's exception passes the inner pcall and both resumes.
    EXPECT_THROW(co.Resume(), EngineError);
    lua_getglobal(lua.L, "reached");
    EXPECT_TRUE(lua_isnil(lua.L, -1));
}

TEST(LuaBuildContract, YieldsWhereNoneCanBeMadeAreLuaErrors)
{
    // table.sort calls its comparison function from C with no way to continue it later, so a yield
    // there must fail. In the pattern "C%-call" the percent sign is needed because a bare minus is
    // a repetition mark in Lua patterns.
    LuaState lua;
    // Outside any coroutine, and through a C function called without a continuation.
    ASSERT_EQ(luaL_dostring(lua.L, R"(
        local ok1, m1 = pcall(coroutine.yield)
        outside = (not ok1 and m1:find("outside a coroutine")) and 1 or 0
        local co = coroutine.create(function()
            local t = {3, 1, 2}
            table.sort(t, function(a, b) coroutine.yield() return a < b end)
        end)
        local ok2, m2 = coroutine.resume(co)
        boundary = (not ok2 and m2:find("C%-call boundary")) and 1 or 0
    )"),
              LUA_OK);
    EXPECT_EQ(GlobalInteger(lua.L, "outside"), 1);
    EXPECT_EQ(GlobalInteger(lua.L, "boundary"), 1);
}

TEST(LuaBuildContract, ManyYieldsLeaveErrorHandlingIntact)
{
    LuaState lua;
    Coroutine co(lua.L, R"(
        for i = 1, 100000 do coroutine.yield(i) end
        pcall(raiseLua)
        coroutine.yield(0)
        throwEngine()
    )");
    destructorRuns = 0;
    int yields = 0;
    // The loop yields 1 to 100000 and never 0, so the 0 yielded after the pcall marks the end. The
    // coroutine is then suspended just before throwEngine, which the last Resume of this test
    // runs.
    while (co.Resume() == LUA_YIELD && lua_tointeger(co.thread, -1) != 0)
    {
        lua_settop(co.thread, 0);
        ++yields;
    }
    EXPECT_EQ(yields, 100000);
    EXPECT_EQ(destructorRuns, 1);
    // The main state still catches its own errors; the engine's exception still passes.
    ASSERT_EQ(luaL_loadstring(lua.L, "error('after')"), LUA_OK);
    EXPECT_EQ(lua_pcall(lua.L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_THROW(co.Resume(), EngineError);
}
