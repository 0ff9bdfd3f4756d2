/*
 * Checks a Lua::LuaSystem from opening to close: its libraries and globals, its allocator, the
 * wait function, directory listing and the resuming of coroutines. Most tests use the inherited
 * fixture, run a chunk with Run, which gives back the error text, and read the results from Lua
 * globals with Global. Coroutine tests hand a record to ResumeCoroutine, which returns 1 while the
 * coroutine waits, 0 once it has finished and an error code otherwise. L is a plain copy of
 * lua.state, so a test that shuts the system down must set it again before using the fixture's
 * helpers.
 */
#include <gtest/gtest.h>

#include "Debug/Logger.h"
#include "Lua/LuaStateTest.h"
#include "Lua/LuaSystem.h"
#include "Lua/ScriptCoroutine.h"
#include "Support/LogCapture.h"

#include "Support/ExpectFatal.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <string>

namespace
{
using TestSupport::LogCapture;

// The last line of the category and level that contains the text, or "".
std::string LastLine(const LogCapture& log, const std::string& category, int32_t level,
                     const std::string& text)
{
    // Overwritten on each match, so the latest line wins. ResumeCoroutineFailures needs this,
    // because its log collects several errors with the same prefix.
    std::string found;
    for (const TestSupport::LogLine& line : log.Lines())
    {
        if (line.category == category && line.level == level && line.message.find(text) != std::string::npos)
            found = line.message;
    }
    return found;
}

// Pasted between single quotes into a Lua chunk below, so the path must not contain a quote or a
// backslash.
const std::string kListing = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Lua/Listing";

class LuaSystemTest : public LuaTests::LuaStateTest
{
protected:
    // A coroutine record for a new thread running the chunk, as a Script component would make it.
    Lua::ScriptCoroutine Spawn(const char* code)
    {
        // lua_newthread leaves the thread on L's stack. luaL_ref pops it and stores it in the
        // registry, which keeps it from being collected and leaves the stack as it was.
        lua_State* thread = lua_newthread(L);
        int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        // Loaded onto the thread's own stack, not L's, since that is where the first resume looks
        // for the function to start.
        EXPECT_EQ(luaL_loadstring(thread, code), LUA_OK);
        // Both times are zero, so no wait holds back the first resume.
        return Lua::ScriptCoroutine{Lua::RegistryRef(ref), 0.0, 0.0};
    }
};
} // namespace

TEST_F(LuaSystemTest, InitializeOpensTheTenLibrariesAndTheEngineGlobals)
{
    EXPECT_EQ(std::string(lua.GetName()), "Lua");
    EXPECT_EQ(lua_gettop(L), 0);
    // The names are sorted because pairs promises no order. The seven type names are joined
    // without separators, so a missing function would show up as "nil" within the run of
    // "function".
    ASSERT_EQ(
        Run("local names = {} for name in pairs(package.loaded) do names[#names + 1] = name end"
            " table.sort(names) libs = table.concat(names, ',')"
            " same = rawequal(wait, Wait) and type(wait) == 'function'"
            " kinds = type(GetFilesInDirectory) .. type(io.open) .. type(os.execute) .. type(require) .."
            " type(loadfile) .. type(dofile) .. type(debug.getinfo)"),
        "");
    EXPECT_EQ(Global("libs"), "_G,coroutine,debug,io,math,os,package,string,table,utf8");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("kinds"), "functionfunctionfunctionfunctionfunctionfunctionfunction");
}

TEST_F(LuaSystemTest, ShutdownClosesTheStateAndInitializeMakesANewOne)
{
    lua.Shutdown();
    EXPECT_EQ(lua.state, nullptr);
    lua.Shutdown(); // nothing to close
    ASSERT_TRUE(lua.Initialize(nullptr));
    EXPECT_NE(lua.state, nullptr);
    // The old L points to a closed state, and Run would use it.
    L = lua.state;
    EXPECT_EQ(Run("assert(wait)"), "");
}

// With the collector stopped, all 300000 failing finalizers are still pending when Shutdown is
// called. Their texts differ only by i % 2, so the log must hold two distinct messages, once each,
// and one line with the total. Kept's finalizer succeeds and adds nothing to that total.
TEST_F(LuaSystemTest, FailingFinalizersLeftBehindAreRunProtectedBeforeTheClose)
{
    // Enough failing finalizers to overflow the stack if the close ran them.
    ASSERT_EQ(Run("collectgarbage('stop') for i = 1, 300000 do setmetatable({}, {__gc = function() "
                  "error('finalizer ' .. i % 2) end}) end"
                  " Kept = setmetatable({}, {__gc = function() Finalized = true end})"),
              "");
    LogCapture log;
    // Called here and not left to TearDown, so that the log can be examined afterwards.
    lua.Shutdown();
    EXPECT_EQ(lua.state, nullptr);
    // Each error text once.
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "finalizer 0"), 1u);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "finalizer 1"), 1u);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "300000 finalizer errors"), 1u);
    ASSERT_TRUE(lua.Initialize(nullptr));
    L = lua.state;
}

TEST_F(LuaSystemTest, AllocateFreesOnZeroAndReallocatesOtherwise)
{
    void* block = Lua::LuaSystem::Allocate(&lua, nullptr, 0, 16);
    ASSERT_NE(block, nullptr);
    // Byte 15 is the last of the 16, so finding it unchanged after the growth to 4096 shows that
    // the old contents were carried over to their end.
    static_cast<char*>(block)[15] = 'x';
    block = Lua::LuaSystem::Allocate(&lua, block, 16, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<char*>(block)[15], 'x');
    // A new size of zero frees the block and returns null, so block must not be used after this
    // line.
    EXPECT_EQ(Lua::LuaSystem::Allocate(&lua, block, 4096, 0), nullptr);
    EXPECT_EQ(Lua::LuaSystem::Allocate(&lua, nullptr, 0, 0), nullptr);
}

TEST_F(LuaSystemTest, WaitOutsideACoroutineIsLuasYieldError)
{
    EXPECT_NE(Run("wait(1)").find("attempt to yield from outside a coroutine"), std::string::npos);
}

// The script's own resume receives what wait yields: the seconds, with the string '2.5' converted
// to a float, and a userdata marker. wait({}) is called outside any coroutine, yet reports the bad
// argument, so the argument is checked before the yield is tried.
TEST_F(LuaSystemTest, WaitInsideAScriptsOwnCoroutineYieldsToItsResumer)
{
    ASSERT_EQ(Run("local co = coroutine.create(function() return wait('2.5') end)"
                  " local ok, seconds, marker = coroutine.resume(co)"
                  " r = tostring(ok) .. ' ' .. tostring(seconds) .. ' ' .. math.type(seconds) .. ' ' .. "
                  "type(marker)"
                  " ok2, message = pcall(wait, {})"),
              "");
    EXPECT_EQ(Global("r"), "true 2.5 float userdata");
    EXPECT_NE(Global("message").find("(number expected, got table)"), std::string::npos) << Global("message");
}

TEST_F(LuaSystemTest, GetFilesInDirectory)
{
    ASSERT_EQ(
        Run("base = '" + kListing +
            "'"
            " local function names(t) table.sort(t) return table.concat(t, ',') end"
            " all = names(GetFilesInDirectory(base .. '/*'))"
            " files = names(GetFilesInDirectory(base .. '/*', false))"
            " txt = names(GetFilesInDirectory(base .. '/*.txt', true))"
            " none = #GetFilesInDirectory(base .. '/Nothing/*') .. type(GetFilesInDirectory(base .. '/x*'))"
            " count = select('#', GetFilesInDirectory(base .. '/*'))"),
        "");
    // The helper sorts the names, so the order of the listing does not matter. Sub is the one
    // entry that passing false removes, and "." and ".." are not listed.
    EXPECT_EQ(Global("all"), "Alpha.txt,Beta.txt,Gamma.lua,NoDot,Sub");
    EXPECT_EQ(Global("files"), "Alpha.txt,Beta.txt,Gamma.lua,NoDot");
    EXPECT_EQ(Global("txt"), "Alpha.txt,Beta.txt");
    // A folder that does not exist gives an empty list, and a pattern without a match still gives
    // a table, not nil.
    EXPECT_EQ(Global("none"), "0table");
    EXPECT_EQ(Global("count"), "1");

    // An explicit nil as second argument is an error, although the argument may be left out
    // altogether.
    struct Case
    {
        const char* code;
        const char* error;
    } errors[] = {
        {"GetFilesInDirectory('*', nil)",
         "bad argument #2 to 'GetFilesInDirectory' (boolean expected, got nil)"},
        {"GetFilesInDirectory('*', 1)",
         "bad argument #2 to 'GetFilesInDirectory' (boolean expected, got number)"},
        {"GetFilesInDirectory({})", "bad argument #1 to 'GetFilesInDirectory' (string expected, got table)"},
        {"GetFilesInDirectory()", "bad argument #1 to 'GetFilesInDirectory' (string expected, got no value)"},
    };
    // Searched for and not compared whole, because Lua puts the chunk name and line in front of
    // the message.
    for (const auto& c : errors)
        EXPECT_NE(Run(c.code).find(c.error), std::string::npos) << c.code;
    // A number is taken as its text.
    EXPECT_EQ(Run("r = #GetFilesInDirectory(12345)"), "");
    EXPECT_EQ(Global("r"), "0");
}

// The death tests need a suite of their own, since GoogleTest does not allow TEST and TEST_F under
// one suite name. Each statement runs in a child process, so its fatal end does not stop the test
// program.
TEST(LuaSystemDeath, InitializeTwiceIsFatal)
{
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Lua::LuaSystem lua;
                         lua.Initialize(nullptr);
                         lua.Initialize(nullptr);
                     }),
                 "Lua system already initialised");
}

TEST(LuaSystemDeath, RegisteringWithAnotherSystemIsFatal)
{
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Lua::LuaSystem lua;
                         Lua::LuaSystem other;
                         lua.Initialize(nullptr);
                         lua.RegisterLua(other);
                     }),
                 "Tried to initialise a lua system with another lua system!");
}

TEST(LuaSystemDeath, AnUnprotectedErrorPanicsWithTheTraceback)
{
    // lua_error outside a protected call makes Lua call the panic function. The pattern wants the
    // error text followed directly by the traceback on the next line.
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Lua::LuaSystem lua;
                         lua.Initialize(nullptr);
                         lua_pushstring(lua.state, "unprotected trouble");
                         lua_error(lua.state);
                     }),
                 "LuaSystem.*unprotected trouble\nstack traceback:");
}

// ResumeCoroutine on records made by hand: the wait protocol and every way a coroutine ends.
TEST_F(LuaSystemTest, ResumeCoroutineFollowsTheWaitProtocol)
{
    Lua::ScriptCoroutine record = Spawn("got = {wait(0.25)} r = 'done'");
    // This first call runs the chunk up to wait(0.25). The 0.1 passed here does not count towards
    // the wait, so elapsed is still 0.
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.1, 5.0, 100.0), 1);
    EXPECT_EQ(record.waitTime, 0.25);
    EXPECT_EQ(record.elapsed, 0.0);
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.2, 5.2, 100.2), 1); // 0.2 < 0.25: still waiting
    EXPECT_EQ(record.elapsed, 0.2);
    // Elapsed becomes 0.2 + 0.125 = 0.325, which reaches 0.25. wait then returns the whole 0.325,
    // not the 0.25 asked for, followed by the two clock values given to this call.
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.125, 5.325, 100.325), 0);
    EXPECT_EQ(Run("r2 = string.format('%g %g %g', got[1], got[2], got[3]) .. math.type(got[1])"), "");
    EXPECT_EQ(Global("r2"), "0.325 5.325 100.325float");
    EXPECT_EQ(Global("r"), "done");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaSystemTest, ResumeCoroutinePassesTheFirstArguments)
{
    // Built by hand because the arguments have to lie above the loaded function on the thread's
    // stack, where the first resume takes them as the chunk's "...". The two values the chunk
    // returns do not change the result, which is 0 for finished.
    lua_State* thread = lua_newthread(L);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    ASSERT_EQ(luaL_loadstring(thread, "r = table.concat({...}, ',') return 1, 2"), LUA_OK);
    lua_pushstring(thread, "a");
    lua_pushinteger(thread, 7);
    Lua::ScriptCoroutine record{Lua::RegistryRef(ref), 0.0, 0.0};
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.016, 0.0, 0.0), 0);
    EXPECT_EQ(Global("r"), "a,7");
}

TEST_F(LuaSystemTest, ResumeCoroutineFailures)
{
    // LUA_ERRRUN is also 2, so the return value alone cannot tell a refused record from a script
    // error. The log lines make the difference.
    LogCapture log;
    Lua::ScriptCoroutine bad{Lua::RegistryRef(0), 0.0, 0.0};
    EXPECT_EQ(lua.ResumeCoroutine(bad, 0.016, 0.0, 0.0), 2);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Coroutine had an invalid thread index: 0"), 1u);
    Lua::ScriptCoroutine negative{Lua::RegistryRef(-3), 0.0, 0.0};
    EXPECT_EQ(lua.ResumeCoroutine(negative, 0.016, 0.0, 0.0), 2);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Coroutine had an invalid thread index: -3"), 1u);

    // A valid registry index that holds a table: the type of the value has to be checked as well
    // as the index.
    lua_newtable(L);
    Lua::ScriptCoroutine notThread{Lua::RegistryRef(luaL_ref(L, LUA_REGISTRYINDEX)), 0.0, 0.0};
    EXPECT_EQ(lua.ResumeCoroutine(notThread, 0.016, 0.0, 0.0), 2);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Coroutine had an invalid thread type"), 1u);

    // A bare coroutine.yield does not come from wait, so it is reported as an error and not taken
    // as a wait of one second.
    Lua::ScriptCoroutine stray = Spawn("coroutine.yield(1)");
    EXPECT_EQ(lua.ResumeCoroutine(stray, 0.016, 0.0, 0.0), 2);
    std::string message =
        LastLine(log, "LuaSystem", Debug::Level::Error, "Lua error in component coroutine: ");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(message.rfind("Lua error in component coroutine: Cannot yield from outside a coroutine\nstack "
                            "traceback:",
                            0),
              0u)
        << message;

    // The traceback has to come from the coroutine's thread, not from L, or it could not name
    // inner.
    Lua::ScriptCoroutine failing = Spawn("local function inner() error('deep trouble') end\ninner()");
    EXPECT_EQ(lua.ResumeCoroutine(failing, 0.016, 0.0, 0.0), LUA_ERRRUN);
    message = LastLine(log, "LuaSystem", Debug::Level::Error, "Lua error in component coroutine: ");
    EXPECT_NE(message.find("deep trouble\nstack traceback:"), std::string::npos) << message;
    EXPECT_NE(message.find("in local 'inner'"), std::string::npos) << message;

    // The error value is a table whose __tostring raises an error itself. The report must survive
    // that, and the traceback then follows the prefix with no text in between.
    Lua::ScriptCoroutine tableError =
        Spawn("error(setmetatable({}, {__tostring = function() error('x') end}))");
    EXPECT_EQ(lua.ResumeCoroutine(tableError, 0.016, 0.0, 0.0), LUA_ERRRUN);
    message = LastLine(log, "LuaSystem", Debug::Level::Error, "Lua error in component coroutine: ");
    EXPECT_EQ(message.rfind("Lua error in component coroutine: stack traceback:", 0), 0u) << message;
    EXPECT_EQ(lua_gettop(L), 0);
}

// 0/0 is NaN, and every ordering comparison with NaN is false. The coroutine may therefore be held
// only while elapsed < waitTime is true; resuming only when elapsed >= waitTime would leave it
// waiting forever.
TEST_F(LuaSystemTest, ANaNWaitNeverHoldsACoroutineBack)
{
    Lua::ScriptCoroutine record = Spawn("wait(0/0) r = 'after'");
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.0, 0.0, 0.0), 1);
    EXPECT_EQ(lua.ResumeCoroutine(record, 0.0, 0.0, 0.0), 0);
    EXPECT_EQ(Global("r"), "after");
}
