/*
 * Checks a Lua table that saves itself to disk: assigning to the proxy SF changes a data table
 * behind its metatable's __index and writes the whole of it out as one `return {...}` chunk. The
 * fixture tests run script text in one state, then compare the file's bytes or load the same path
 * in a second state, as the next start would. Others put a file in place by hand to exercise
 * loading, or disturb the write with a missing folder, a file-size limit or SIGKILL. Where a test
 * changes process-wide settings or ends its process, a child does it: a death test, or this same
 * binary run again with a filter.
 */
#include "Lua/SaveFile.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Lua/LuaStateTest.h"
#include "Support/LogCapture.h"
#include "Support/SpecialFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace
{
namespace fs = std::filesystem;
using TestSupport::LogCapture;
using TestSupport::TempDirectory;

// A file that is missing or cannot be opened reads as empty text, so a comparison with the
// expected contents fails instead of the test crashing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares two values by content: number kinds, the sign of zero, and tables entry by entry.
const char* const kSameValue = R"(
local function same(a, b)
    if type(a) ~= type(b) then return false end
    if type(a) == "number" then
        if math.type(a) ~= math.type(b) then return false end
        if a == 0 and b == 0 then return 1 / a == 1 / b end
        return a == b
    end
    if type(a) ~= "table" then return a == b end
    for k, v in pairs(a) do
        if not same(v, b[k]) then return false end
    end
    for k in pairs(b) do
        if a[k] == nil then return false end
    end
    return true
end
return same
)";

// A Lua state with os.SaveFile on a file of a temporary folder, as SF.
class SaveFileTest : public LuaTests::LuaStateTest
{
protected:
    void SetUp() override
    {
        // Open works on the fixture's state L, so the base class has to be set up first.
        LuaStateTest::SetUp();
        Open(L);
    }

    void Open(lua_State* state)
    {
        // The push leaves the proxy on top of the stack and lua_setglobal pops it, so the stack
        // ends at the height it had.
        Lua::PushSaveFileTable(state, path.c_str());
        lua_setglobal(state, "SF");
    }

    // A new state that loads the file as the next start does; `code` runs there and sets `result`.
    std::string Reload(const std::string& code)
    {
        // A separate state shares no memory with L, so whatever `code` finds in SF can only have
        // come from the file.
        Lua::LuaSystem next;
        EXPECT_TRUE(next.Initialize(nullptr));
        Open(next.state);
        std::string text;
        // A failing chunk leaves its message on the stack. It is returned as "error: ..." so that
        // the caller's comparison shows it.
        if (luaL_dostring(next.state, code.c_str()) != LUA_OK)
            text = std::string("error: ") + lua_tostring(next.state, -1);
        else
        {
            lua_getglobal(next.state, "result");
            // luaL_tolstring also turns nil, booleans and numbers into text, so `result` may be of
            // any kind. The text is copied before Shutdown because the pointer is only good while
            // the state holds the string.
            text = luaL_tolstring(next.state, -1, nullptr);
        }
        next.Shutdown();
        return text;
    }

    TempDirectory folder;
    // Built from `folder`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = (folder.Path() / "Save.lua").string();
};

struct RoundTrip
{
    const char* name;
    const char* value; // a Lua expression, evaluated again after the reload
};

// Values whose kind or precision a careless writer would lose. 9007199254740993 is 2^53 + 1 and
// would come back as ...992 after a detour through a double. 3.0 and 2^53 are floats and must not
// return as integers. math.mininteger cannot be written as plain decimal digits: Lua reads the
// minus sign separately, and 9223372036854775808 alone does not fit an integer and becomes a
// float.
const RoundTrip kRoundTrips[] = {
    {"every escape", R"("\a\b\f\n\r\t\v\\\"")"},
    {"zero byte", R"("a\0b\0")"},
    {"every byte", "(function() local t = {} for i = 0, 255 do t[#t + 1] = string.char(i) end "
                   "return table.concat(t) end)()"},
    {"bytes above 127", R"("\200\255 caf\195\169")"},
    {"plain and empty strings", R"({"", "x", "with space", "[[", "]]", "--", "'"})"},
    {"integers", "{0, -1, 120, 9007199254740993, math.maxinteger, math.mininteger, -math.maxinteger}"},
    {"the smallest integer alone", "math.mininteger"},
    {"floats", "{0.5, 3.0, -0.0, 0.1, 1/3, math.pi, 1e300, -1e-300, 5e-324, 2^53, 2^63, -2^63, 1e15, "
               "123456789012345.6}"},
    {"booleans", "{true, false}"},
    {"nested tables", "{1, {2, {3, {}}}, x = {y = {z = 'w'}}, [2.5] = {{{'deep'}}}}"},
    {"key forms", "{[1] = 'a', [-5] = 'b', [0] = 'c', name = 'd', ['with space'] = 'e', ['\\0\\n'] = 'f', "
                  "[0.5] = 'g', [-1e300] = 'h', [true] = 'i', [false] = 'j', [math.mininteger] = 'k', "
                  "[math.maxinteger] = 'l', [''] = 'm', ['\\255'] = 'n'}"},
};

TEST_F(SaveFileTest, ValuesComeBackAsTheyWentIn)
{
    for (const RoundTrip& trip : kRoundTrips)
    {
        // Run returns the error text, which is empty when the script succeeded.
        ASSERT_EQ(Run(std::string("SF.v = ") + trip.value), "") << trip.name;
        // The expression is evaluated afresh in the new state, so the loaded value is compared
        // with an independent copy. Wrapping kSameValue in a function call turns its `return same`
        // into the value of the local.
        EXPECT_EQ(Reload(std::string("local same = (function() ") + kSameValue +
                         " end)() result = same(SF.v, " + trip.value + ")"),
                  "true")
            << trip.name << "\n"
            << ReadFile(path);
    }
}

TEST_F(SaveFileTest, FileHoldsOneCompactConstructor)
{
    ASSERT_EQ(Run("SF[1] = 120 SF[2] = true SF[3] = {0.5}"), "");
    // Each key is written out in brackets, even those of a plain sequence, with no spaces and one
    // newline at the end.
    EXPECT_EQ(ReadFile(path), "return {[1]=120,[2]=true,[3]={[1]=0.5}}\n");
    // Assigning nil removes an entry, so the last write holds `s` alone. Its line break is stored
    // as the two characters \n, and only loading makes it a real one again.
    ASSERT_EQ(Run("SF[1] = nil SF[2] = nil SF[3] = nil SF.s = 'say \"hi\"\\n'"), "");
    EXPECT_EQ(ReadFile(path), "return {[\"s\"]=\"say \\\"hi\\\"\\n\"}\n");
    EXPECT_EQ(Reload("result = SF.s"), "say \"hi\"\n");
}

// The order in which pairs walks a table can depend on how the table was filled, so the expected
// text is computed from the live data after each step instead of being spelled out here.
TEST_F(SaveFileTest, EntriesFollowTheDataTablesOrder)
{
    // The data's own traversal, as the text a write must give (plain keys and integer values only).
    const char* const kTraversal =
        "local parts = {} for k, v in pairs(getmetatable(SF).__index) do"
        " parts[#parts + 1] = '[' .. (type(k) == 'string' and '\"' .. k .. '\"' or k) .. ']=' .. v end"
        " expected = 'return {' .. table.concat(parts, ',') .. '}\\n'";
    // The steps build on one another and mix adding, overwriting, removing and adding again, since
    // each can leave the table laid out differently. Lua turns a float key with an integer value
    // into that integer, so SF[2.0] changes entry 2 and SF[4.0] creates entry 4.
    const char* const steps[] = {
        "SF[1] = 10 SF[2] = 20 SF[3] = 30",
        "SF[1] = 11",
        "SF[2.0] = 21",
        "SF[2] = nil",
        "SF.a = 1 SF.b = 2 SF.c = 3",
        "SF.a = 4",
        "SF[4.0] = 40",
        "SF.b = nil",
        "SF[-1] = 5 SF[1] = 12",
        "SF.c = SF.c",
        "SF[3] = nil SF.a = 5",
    };
    for (const char* step : steps)
    {
        ASSERT_EQ(Run(step), "") << step;
        // Runs in the same state right after the step, so `expected` describes the very table that
        // was just written.
        ASSERT_EQ(Run(kTraversal), "") << step;
        EXPECT_EQ(ReadFile(path), Global("expected")) << step;
    }
}

TEST_F(SaveFileTest, ProxyReadsLengthAndLogs)
{
    LogCapture log;
    ASSERT_EQ(Run("SF[1] = 'a' SF[2] = 'b' SF[3] = 'c' SF[3] = 'c' SF.name = 'x' SF[true] = 1"
                  " n = #SF count = 0 for _ in pairs(SF) do count = count + 1 end"
                  " read = SF[2] .. SF.name"),
              "");
    // The proxy is empty, so the length has to come from the data through the metatable.
    EXPECT_EQ(Global("n"), "3");
    // Lua consults __newindex only for keys the table itself lacks. An entry stored in the proxy
    // would let later assignments to that key go by without a save.
    EXPECT_EQ(Global("count"), "0") << "the proxy itself holds nothing";
    EXPECT_EQ(Global("read"), "bx");
    // SF[3] is assigned 'c' twice, and the second time counts too: an unchanged value is not
    // skipped.
    EXPECT_EQ(log.Count("Lua", Debug::Level::Info, "Saving (3)..."), 2u) << "each assignment writes";
    EXPECT_EQ(log.Count("Lua", Debug::Level::Info, "Saving (name)..."), 1u);
    EXPECT_EQ(log.Count("Lua", Debug::Level::Info, "Saving..."), 1u) << "a key that is not text";
    EXPECT_EQ(Reload("result = #SF .. SF[1] .. tostring(SF[true])"), "3a1");
    ASSERT_EQ(Run("SF[3] = nil"), "");
    EXPECT_EQ(Reload("result = #SF"), "2");
}

TEST_F(SaveFileTest, NestedChangesAreWrittenByTheNextAssignment)
{
    // The data keeps the very table `t`, not a copy. Setting t[2] does not pass through the proxy
    // and so writes nothing; the file still has one element until an assignment to some other key
    // writes the whole data again.
    ASSERT_EQ(Run("t = {1} SF.t = t t[2] = 2"), "");
    EXPECT_EQ(Reload("result = #SF.t"), "1");
    ASSERT_EQ(Run("SF.other = true"), "");
    EXPECT_EQ(Reload("result = #SF.t"), "2");
}

struct Refused
{
    const char* name;
    const char* code;
    // A fragment that must occur somewhere in the message, not the whole of it.
    const char* error;
};

TEST_F(SaveFileTest, UnsavableValuesAreRefusedAndTheFileStaysLoadable)
{
    // `keep` stays a global so that the last case can change the table after it has become part of
    // the data.
    ASSERT_EQ(Run("SF.kept = 'old' keep = {} SF.keep = keep"), "");
    const std::string before = ReadFile(path);
    // Limits as they work out: 100 wraps around an empty table make 101 levels, one too many.
    // Forty rounds of {t, t} need only 41 tables in memory but about 2^40 copies as text, so the
    // bound has to stop the writing midway. 33 << 20 line breaks take two characters each, 66 <<
    // 20 in all. The case "changed inside" must stay last: `keep` holds a function from then on,
    // and any later write would be refused for that reason.
    const Refused cases[] = {
        {"a function", "SF.v = print", "cannot save a value of type function"},
        {"a function inside", "SF.v = {1, {f = print}}", "cannot save a value of type function"},
        {"a function key", "SF[print] = 1", "cannot save a value of type function"},
        {"userdata", "SF.v = io.stdout", "cannot save a value of type userdata"},
        {"a thread", "SF.v = coroutine.create(print)", "cannot save a value of type thread"},
        {"not a number", "SF.v = 0/0", "not finite"},
        {"infinity", "SF.v = {1/0}", "not finite"},
        {"minus infinity as key", "SF[-1/0] = 1", "not finite"},
        {"a cycle", "local t = {} t.t = t SF.v = t", "contains itself"},
        {"a longer cycle", "local a, b = {}, {} a[1] = b b[1] = {a} SF.v = a", "contains itself"},
        {"a table as its own key", "local t = {} t[t] = 1 SF.v = t", "contains itself"},
        {"the data itself", "SF.v = getmetatable(SF).__index", "contains itself"},
        {"too deep", "local t = {} for i = 1, 100 do t = {t} end SF.v = t", "nested deeper than 100"},
        {"too deep inside", "local t = {} for i = 1, 99 do t = {t} end SF.v = {t}", "nested deeper than 100"},
        {"doubled tables", "local t = {} for i = 1, 40 do t = {t, t} end SF.v = t", "more than 64 MB"},
        {"doubled tables in pcall",
         "local t = {} for i = 1, 40 do t = {t, t} end"
         " local ok, e = pcall(function() SF.v = t end) error(e)",
         "more than 64 MB"},
        {"a long string", "SF.v = string.rep('x', 64 << 20)", "more than 64 MB"},
        {"a string long once escaped", "SF.v = string.rep('\\n', 33 << 20)", "more than 64 MB"},
        {"many entries", "local t = {} for i = 1, 4 << 20 do t[i] = i end SF.v = t", "more than 64 MB"},
        {"a nil key", "SF[nil] = 1", "index is nil"},
        {"a NaN key", "SF[0/0] = 1", "index is NaN"},
        {"changed inside", "keep.f = print SF.other = 1", "cannot save a value of type function"},
    };
    for (const Refused& refused : cases)
    {
        std::string error = Run(refused.code);
        EXPECT_NE(error.find(refused.error), std::string::npos) << refused.name << ": " << error;
        // Lua names a chunk loaded from a string "[string ...]" in its positions, so this shows
        // that the error points at the script's own line.
        EXPECT_NE(error.find("[string"), std::string::npos) << "with the script's position: " << error;
        EXPECT_EQ(ReadFile(path), before) << refused.name;
    }
    // SF.other was given a plain `true`, but the write failed because of `keep`, so that
    // assignment must be undone as well.
    ASSERT_EQ(Run("result = tostring(SF.v) .. tostring(SF.other)"), "");
    EXPECT_EQ(Global("result"), "nilnil") << "nothing refused entered the data";
    EXPECT_EQ(Reload("result = SF.kept"), "old");

    // Once the bad value is gone, saving works again; a value 100 tables deep is saved, and shared tables
    // are written twice and are fine.
    ASSERT_EQ(Run("keep.f = nil local t = {} for i = 1, 99 do t = {t} end SF.deep = t"
                  " local shared = {1} SF.pair = {shared, shared}"),
              "");
    // n starts at 1 for the outermost table and grows with each step inward until the empty one:
    // 99 wraps give 100.
    EXPECT_EQ(Reload("local n, t = 1, SF.deep while t[1] do n, t = n + 1, t[1] end"
                     " result = n .. ' ' .. SF.pair[2][1] .. SF.kept"),
              "100 1old");
}

struct LoadFailure
{
    const char* name;
    const char* content; // null: no file
    const char* warning; // null: nothing logged
};

TEST_F(SaveFileTest, FilesThatDoNotLoadGiveEmptyDataAndAreReplaced)
{
    // The file runs as a chunk with limits of its own. The recursion is a tail call, which never
    // deepens the stack, so only the limit on running time ends it. In "copying", s is 32 MB and
    // each round makes a 64 MB string and drops it, so little is alive at once and the total
    // allocated is what runs out. The last three load as Lua but break the rules that also hold
    // for saving.
    const LoadFailure cases[] = {
        {"missing", nullptr, nullptr},
        {"syntax error", "return {[1]=", "Failed to load save file: "},
        {"not Lua", "\xFF\xFE garbage", "Failed to load save file: "},
        {"binary chunk", "\x1bLua\x53", "Failed to load save file: "},
        {"runtime error", "return missing.field", "Failed to load save file: "},
        {"not a table", "return 5", "Failed to load save file: did not return a table"},
        {"nothing returned", "local x = 1", "Failed to load save file: did not return a table"},
        {"no globals", "return {print('x')}", "Failed to load save file: "},
        {"no string methods", "return {('x'):rep(3)}", "Failed to load save file: "},
        {"endless loop", "while true do end", "runs too long"},
        {"endless recursion", "local function f() return f() end return f()", "runs too long"},
        {"memory", "local s = 'x' for i = 1, 40 do s = s .. s end return {s}", "not enough memory"},
        {"copying", "local s = 'x' for i = 1, 25 do s = s .. s end while true do local c = s .. s end",
         "not enough memory"},
        {"doubled tables", "local t = {} for i = 1, 40 do t = {t, t} end return t", "more than 64 MB"},
        {"too deep", "local t = {} for i = 1, 101 do t = {t} end return t", "nested deeper than 100"},
        {"a function in the data", "return {f = function() end}", "cannot save a value of type function"},
    };
    for (const LoadFailure& failure : cases)
    {
        // The case before left a valid file with `fresh` in it, which would hide what this one
        // tests.
        fs::remove(path);
        if (failure.content != nullptr)
            folder.Write("Save.lua", failure.content);
        Lua::LuaSystem next;
        // Capturing starts before Open, because the file is loaded there and the warning comes
        // from it.
        LogCapture log;
        ASSERT_TRUE(next.Initialize(nullptr));
        Open(next.state);
        // Counts through __index, since pairs on the proxy would find nothing even if data had
        // been loaded. The assignment then shows that a file that did not load does not block
        // saving.
        EXPECT_EQ(luaL_dostring(next.state, "n = 0 for _ in pairs(getmetatable(SF).__index) do n = n + 1 end"
                                            " assert(n == 0, 'empty data') SF.fresh = 1"),
                  LUA_OK)
            << failure.name << ": " << lua_tostring(next.state, -1);
        // Warnings of every category count, so a second one beside the expected one is noticed
        // too.
        size_t warnings = 0;
        for (const TestSupport::LogLine& line : log.Lines())
            warnings += line.level == Debug::Level::Warning ? 1 : 0;
        if (failure.warning == nullptr)
            EXPECT_EQ(warnings, 0u) << failure.name;
        else
        {
            EXPECT_EQ(warnings, 1u) << failure.name;
            EXPECT_TRUE(log.Contains("Lua", Debug::Level::Warning, failure.warning)) << failure.name;
        }
        // Whatever ran could not reach the game's globals, and left strings their methods.
        lua_getglobal(next.state, "x");
        EXPECT_TRUE(lua_isnil(next.state, -1)) << failure.name;
        // All strings of a state share one metatable, so a change made to it for the load would
        // reach the game's scripts unless it is undone, also after a failed load.
        EXPECT_EQ(luaL_dostring(next.state, "assert(('ab'):upper() == 'AB')"), LUA_OK) << failure.name;
        next.Shutdown();
        EXPECT_EQ(ReadFile(path), "return {[\"fresh\"]=1}\n") << failure.name;
    }
}

// A save file that is no regular file reads as no save file: empty data, nothing logged, at once; the
// next assignment writes a regular file in its place where it can.
TEST_F(SaveFileTest, SpecialFilesAreNotRead)
{
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
    {
        TestSupport::ScopedSpecialFile file(path, special.kind);
        Lua::LuaSystem next;
        LogCapture log;
        ASSERT_TRUE(next.Initialize(nullptr));
        Open(next.state);
        EXPECT_EQ(luaL_dostring(next.state, "assert(next(getmetatable(SF).__index) == nil, 'empty data')"
                                            " SF.fresh = 1"),
                  LUA_OK)
            << special.name << ": " << lua_tostring(next.state, -1);
        EXPECT_FALSE(log.Contains("Lua", Debug::Level::Warning, "Failed to load save file: "))
            << special.name;
        next.Shutdown();
        // For a folder only the checks above count: the data is empty and the assignment raises no
        // error.
        if (special.kind != TestSupport::SpecialKind::Folder)
        {
            EXPECT_EQ(ReadFile(path), "return {[\"fresh\"]=1}\n") << special.name;
        }
    }
}

// The load's budget counts every byte allocated; data near the size bound, in the form that needs the
// most memory to load (many string keys), still loads.
TEST_F(SaveFileTest, DataNearTheSizeBoundLoads)
{
    ASSERT_EQ(Run("local t = {} for i = 1, 3000000 do t['k' .. i] = i end SF.v = t"), "");
    // Entries look like ["k3000000"]=3000000, with up to 21 bytes each, about 60.8 million in all.
    // That lies above 56 << 20 (58.7 million) and below the 64 MB bound. The check keeps the test
    // meaningful should the format ever get shorter.
    EXPECT_GT(fs::file_size(path), 56u << 20);
    LogCapture log;
    // The count 3000000 followed by the last value, also 3000000.
    EXPECT_EQ(Reload("local n = 0 for k, v in pairs(SF.v) do n = n + 1 end result = n .. SF.v.k3000000"),
              "30000003000000");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
}

TEST_F(SaveFileTest, AssignmentsInTheFileStayInsideIt)
{
    folder.Write("Save.lua", "x = 1 _ENV.y = 2 return {x, y}");
    // The chunk can read back what it assigned, x and y, while the globals of the loading state
    // stay nil.
    EXPECT_EQ(Reload("result = tostring(x) .. tostring(y) .. SF[1] .. SF[2]"), "nilnil12");
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFile)
{
    ASSERT_EQ(Run("SF.v = 'old'"), "");
    // A folder that is gone: the new file cannot even be made.
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    std::string gone = (folder.Path() / "gone" / "Save.lua").string();
    Lua::PushSaveFileTable(other, gone.c_str());
    lua_setglobal(other, "Gone");
    {
        LogCapture log;
        // Unlike a value that cannot be saved, a failed write raises no error and is not undone:
        // the script goes on with the value in memory and only the log tells.
        EXPECT_EQ(luaL_dostring(other, "Gone.v = 1 assert(Gone.v == 1, 'kept in memory')"), LUA_OK);
        EXPECT_EQ(log.Count("Lua", Debug::Level::Warning, "Failed to open save file"), 1u);
    }
    lua_close(other);

    // No path at all.
    other = luaL_newstate();
    luaL_openlibs(other);
    Lua::PushSaveFileTable(other, nullptr);
    lua_setglobal(other, "None");
    {
        LogCapture log;
        EXPECT_EQ(luaL_dostring(other, "None.v = 1 assert(None.v == 1)"), LUA_OK);
        // A null path is accepted when the table is made and is reported only at the assignment,
        // as an error instead of a warning.
        EXPECT_EQ(log.Count("Lua", Debug::Level::Error, "Failed to get save file name or data"), 1u);
    }
    lua_close(other);
    EXPECT_EQ(ReadFile(path), "return {[\"v\"]=\"old\"}\n");
}

// A write that fails half-way (the file-size limit) leaves the old file and no stray file.
TEST(SaveFileDeathTest, WriteFailingHalfWayKeepsTheOldFile)
{
    TempDirectory folder;
    std::string path = (folder.Path() / "Save.lua").string();
    // Runs in the child process of EXPECT_EXIT, so the ignored signal and the lowered limit end
    // with it and do not touch the other tests.
    auto body = [&]
    {
        {
            lua_State* L = luaL_newstate();
            luaL_openlibs(L);
            Lua::PushSaveFileTable(L, path.c_str());
            lua_setglobal(L, "SF");
            // This save must come before the limit is set, as it makes the old file that has to
            // survive.
            int failures = luaL_dostring(L, "SF.v = 'old'") != LUA_OK ? 1 : 0;
            // By default SIGXFSZ ends the process at the limit. Ignored, it lets the write fail
            // with EFBIG instead, which is the 27 in the expected log line.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit;
            // 4096 bytes hold the start of the 10000-byte value but not all of it, so the write
            // begins and then fails.
            limit.rlim_cur = limit.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            LogCapture log;
            failures += luaL_dostring(L, "SF.v = string.rep('x', 10000) assert(#SF.v == 10000)") != LUA_OK;
            failures += log.Count("Lua", Debug::Level::Warning, "Failed to write save file: (27)") != 1;
            failures += ReadFile(path) != "return {[\"v\"]=\"old\"}\n";
            size_t files = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
                ++files;
            // Save.lua must be the only file left, so whatever the failed write had begun has to
            // be removed.
            failures += files != 1;
            // The number of failed checks is the exit code, so 0 means success. std::exit does not
            // destroy local objects.
            std::exit(failures);
        }
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

// A fresh installation: os.SaveFile of the Lua system is empty, the first assignment makes the file
// under the user's data folder, and the next start reads it.
TEST(SaveFileDeathTest, FreshInstallationStartsEmpty)
{
    TempDirectory home;
    // The variable is set in the child only, before a LuaSystem exists there. The inner block
    // plays the first start and ends before the second LuaSystem plays the next one.
    EXPECT_EXIT(
        {
            setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
            int failures = 0;
            {
                Lua::LuaSystem lua;
                lua.Initialize(nullptr);
                failures += luaL_dostring(lua.state, "assert(next(getmetatable(os.SaveFile).__index) == nil)"
                                                     " assert(#os.SaveFile == 0) os.SaveFile.best = 42") != 0;
                lua.Shutdown();
            }
            failures += !fs::exists(home.Path() / "Marwick/Quellstorm/Save.lua");
            Lua::LuaSystem lua;
            lua.Initialize(nullptr);
            failures += luaL_dostring(lua.state, "assert(os.SaveFile.best == 42)") != 0;
            lua.Shutdown();
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// The process that SaveFileKill kills: saves a large value over and over.
TEST(SaveFileKillChild, SavesUntilKilled)
{
    // Without the variable an ordinary run of all tests would enter the endless loop below.
    if (std::getenv("QS_SAVE_KILL_CHILD") == nullptr)
        GTEST_SKIP() << "run by SaveFileKill";
    Lua::LuaSystem lua;
    ASSERT_TRUE(lua.Initialize(nullptr));
    // Each call makes two writes, the blob first and then n. The blob is 262144 copies of one
    // letter that follows from n: 'B' for 1, 'C' for 2, 'A' again for 26. A kill between the
    // writes of the second call therefore leaves n = 1 beside a blob of 'C'.
    ASSERT_EQ(luaL_dostring(lua.state, "function SaveOnce()"
                                       "  local n = (os.SaveFile.n or 0) + 1"
                                       "  os.SaveFile.blob = string.rep(string.char(65 + n % 26), 1 << 18)"
                                       "  os.SaveFile.n = n"
                                       " end"
                                       " SaveOnce()"),
              LUA_OK);
    // The kill waits for this line, so every run has saved at least once however slow the start.
    std::cout << "started" << std::endl;
    // The loop has no end, so this check is decided only if a save raises an error.
    ASSERT_EQ(luaL_dostring(lua.state, "while true do SaveOnce() end"), LUA_OK);
}

TEST(SaveFileKill, KillDuringSaveLeavesTheLastCompleteFile)
{
    TempDirectory home;
    fs::path file = home.Path() / "Marwick/Quellstorm/Save.lua";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // A fixed seed repeats the same delays in each test run, though where in a save a kill lands
    // still varies.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(30, 300);
    lua_Integer previous = 0;
    int runs = 50;
    for (int run = 0; run < runs; ++run)
    {
        TestSupport::ProcessResult result =
            TestSupport::RunProcess({self, "--gtest_filter=SaveFileKillChild.*"}, ".",
                                    {"QS_SAVE_KILL_CHILD=1", "XDG_DATA_HOME=" + home.Path().string()},
                                    delay(random), SIGKILL, 60000, 1, "started");
        // A child that ended by itself stops the test: 0 would mean that it skipped, 1 that one of
        // its checks failed.
        ASSERT_EQ(result.signal == SIGKILL || result.exitCode == -1, true)
            << TestSupport::ChildOutput(result.output) << TestSupport::ChildOutput(result.errors);
        if (!fs::exists(file))
            continue;
        lua_State* L = luaL_newstate();
        LogCapture log;
        Lua::PushSaveData(L, file.c_str());
        EXPECT_TRUE(log.Lines().empty()) << "run " << run << ": " << log.Lines().front().message;
        lua_getfield(L, -1, "n");
        lua_Integer n = lua_tointeger(L, -1);
        // The index is -2 because n now lies on top of the table.
        lua_getfield(L, -2, "blob");
        size_t length = 0;
        // Null when the field is missing, which is why `whole` tests the pointer first. It points
        // into the state, so it is used before lua_close.
        const char* blob = lua_tolstring(L, -1, &length);
        // n is saved after the blob it belongs to, so the blob is of n or of n + 1.
        bool whole =
            blob != nullptr && length == (1u << 18) &&
            (blob[0] == static_cast<char>(65 + n % 26) || blob[0] == static_cast<char>(65 + (n + 1) % 26)) &&
            std::string(blob, length) == std::string(length, blob[0]);
        EXPECT_TRUE(whole) << "run " << run;
        // Each child goes on from the n it finds in the file, so a lower number would mean that an
        // older file had come back.
        EXPECT_GE(n, previous) << "run " << run << ": nothing saved is lost";
        previous = n;
        lua_close(L);
    }
    // Runs that left no file were passed over, and this fails if that was so for all of them.
    EXPECT_GT(previous, 0) << "the children saved";
    // Files of writes that a kill cut short, for the record: the kills land inside saves.
    size_t cut = 0;
    // A killed process cannot tidy up, so unfinished files may remain beside Save.lua. Their
    // number depends on timing and is printed, not checked.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        cut += entry.path().filename() != "Save.lua" ? 1 : 0;
    std::cout << previous << " saves, " << cut << " cut short" << std::endl;
}
} // namespace
