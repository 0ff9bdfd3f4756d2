/*
 * Runs the Lua stack helpers from real scripts: small C functions wrap a helper, are registered as
 * globals and called by one-line chunks that leave their outcome in the global r. The C++ side
 * then compares r, or the error text that Run returns, with the expected text. PushStringArray and
 * Traceback are called straight from C++ instead, where the stack height and the message handler's
 * position matter.
 */
#include <gtest/gtest.h>

#include "Lua/LuaStateTest.h"
#include "Lua/LuaSystem.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <string>

namespace
{
class StackHelpers : public LuaTests::LuaStateTest
{
};

// OptBoolean(L, 3, default) behind a script function, the result as a string.
int OptThird(lua_State* L)
{
    bool value = Lua::OptBoolean(L, 3, true);
    lua_pushstring(L, value ? "true" : "false");
    return 1;
}
// OptBoolean with a relative index: -1 is the last argument.
int OptLast(lua_State* L)
{
    // The helper is evaluated before lua_pushboolean changes the stack, so -1 still means the
    // script's last argument here.
    lua_pushboolean(L, Lua::OptBoolean(L, -1, false));
    return 1;
}
// Called with one table, so base is 1. For {10, 20, 30} the values land in slots 2 to 4, n is
// pushed to slot 5 and lua_insert moves it down to slot 2, which makes 4 results.
int Unpack(lua_State* L)
{
    int base = lua_gettop(L);
    int32_t n = Lua::UnpackTable(L, 1);
    lua_pushinteger(L, n);
    lua_insert(L, base + 1);
    return lua_gettop(L) - base; // n first, then the values
}
int CopyInto(lua_State* L)
{
    int top = lua_gettop(L);
    Lua::CopyTable(L, -2, -1); // relative: source below target
    // The height is compared before the boolean is pushed, so any slot that CopyTable left behind
    // or took away shows up as false.
    lua_pushboolean(L, lua_gettop(L) == top);
    return 1;
}
int PushReadOnly(lua_State* L)
{
    Lua::PushReadOnlyTable(L);
    return 1;
}
} // namespace

TEST_F(StackHelpers, OptBooleanTellsAnAbsentArgumentFromNil)
{
    lua_register(L, "opt", OptThird);
    lua_register(L, "optLast", OptLast);
    struct Case
    {
        const char* code;
        const char* result; // value of r, or the start of the error
    } cases[] = {
        {"r = opt(1, 2)", "true"},
        {"r = opt(1, 2, false)", "false"},
        {"r = opt(1, 2, true)", "true"},
        {"r = opt(1, 2, nil)", "bad argument #3 to 'opt' (boolean expected, got nil)"},
        {"r = opt(1, 2, 0)", "bad argument #3 to 'opt' (boolean expected, got number)"},
        {"r = optLast(true)", "true"},
    };
    for (const Case& c : cases)
    {
        // Clears r so that a value left by the previous case cannot pass for this one's.
        lua_pushnil(L);
        lua_setglobal(L, "r");
        std::string error = Run(c.code);
        // A case that expects an error but runs without one ends here and compares r with the
        // error text, so it fails.
        if (error.empty())
            EXPECT_EQ(Global("r"), c.result) << c.code;
        else
            EXPECT_NE(error.find(c.result), std::string::npos) << c.code << ": " << error;
    }
}

TEST_F(StackHelpers, PushStringArrayLeavesNilForNullEntries)
{
    // The null entry keeps its place: "Variables" must stay at index 3 and not move up to 2.
    const char* names[] = {"Source", nullptr, "Variables"};
    int top = lua_gettop(L);
    Lua::PushStringArray(L, names, 3);
    ASSERT_EQ(lua_gettop(L), top + 1);
    lua_setglobal(L, "list");
    ASSERT_EQ(Run("r = tostring(list[1]) .. ',' .. tostring(list[2]) .. ',' .. tostring(list[3]) .. ',' .. "
                  "tostring(list[4])"),
              "");
    EXPECT_EQ(Global("r"), "Source,nil,Variables,nil");

    // A null array goes with a count of zero and still pushes one value, which the pop below
    // removes.
    Lua::PushStringArray(L, nullptr, 0);
    EXPECT_EQ(lua_rawlen(L, -1), 0u);
    lua_pop(L, 1);
}

TEST_F(StackHelpers, UnpackTableFollowsTheLengthOperator)
{
    lua_register(L, "unpackt", Unpack);
    // In the first case select counts n plus three values, hence 4, followed by 3,10,20,30. A
    // __len of 2.9 is cut to 2 and __index gives 1 * 7 and 2 * 7. With -4 the count itself is the
    // single result.
    struct Case
    {
        const char* code;
        const char* expected;
    } cases[] = {
        {"r = table.concat({tostring(select('#', unpackt({10, 20, 30}))), unpackt({10, 20, 30})}, ',')",
         "4,3,10,20,30"},
        // __len decides the count and __index supplies the values.
        {"local t = setmetatable({}, {__len = function() return 2.9 end, __index = function(_, k) return k * "
         "7 end})"
         " r = table.concat({unpackt(t)}, ',')",
         "2,7,14"},
        // A length below 1 pushes nothing and is returned as it is.
        {"local t = setmetatable({}, {__len = function() return -4 end})"
         " r = tostring(select('#', unpackt(t))) .. ':' .. tostring((unpackt(t)))",
         "1:-4"},
        {"r = tostring(select('#', unpackt({})))", "1"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Run(c.code), "") << c.code;
        EXPECT_EQ(Global("r"), c.expected) << c.code;
    }

    // A hole: whichever border the length gives, that many values are pushed, nils included.
    ASSERT_EQ(Run("local t = {1, nil, 3} local n = #t local v = {unpackt(t)}"
                  " r = (v[1] == n and select('#', unpackt(t)) == n + 1) and 'ok' or 'bad'"),
              "");
    EXPECT_EQ(Global("r"), "ok");
}

TEST_F(StackHelpers, UnpackTableErrors)
{
    lua_register(L, "unpackt", Unpack);
    EXPECT_NE(Run("unpackt(5)").find("bad argument #1 to 'unpackt' (table expected, got number)"),
              std::string::npos);
    // 1e12 does not fit the int32_t count, while 10000000 below fits but is more than the Lua
    // stack can normally grow to. Both must end in the same error and not in a shortened count.
    EXPECT_NE(Run("unpackt(setmetatable({}, {__len = function() return 1e12 end}))").find("stack overflow"),
              std::string::npos);
    EXPECT_NE(
        Run("unpackt(setmetatable({}, {__len = function() return 10000000 end}))").find("stack overflow"),
        std::string::npos);
    // Lua's own text, with nothing added after it.
    std::string overflow = Run("unpackt(setmetatable({}, {__len = function() return 10000000 end}))");
    // The text ": stack overflow" is 16 characters long. A shorter message would make size() - 16
    // wrap around, so the length is asserted first.
    ASSERT_GE(overflow.size(), 16u);
    EXPECT_EQ(overflow.substr(overflow.size() - 16), ": stack overflow") << overflow;
}

TEST_F(StackHelpers, CopyTableHonoursTheTargetsNewIndexAndKeepsTheStack)
{
    lua_register(L, "copy", CopyInto);
    ASSERT_EQ(
        Run("seen = {} local target = setmetatable({}, {__newindex = function(t, k, v) seen[k] = v * 2 end})"
            " kept = copy({a = 1, b = 2, [3] = 4}, target)"
            " r = tostring(seen.a) .. tostring(seen.b) .. tostring(seen[3]) .. tostring(rawget(target, "
            "'a'))"),
        "");
    // __newindex stores doubled values in seen, 1, 2 and 4 becoming 2, 4 and 8, and nothing
    // reaches the target itself, so rawget gives nil.
    EXPECT_EQ(Global("r"), "248nil");
    EXPECT_EQ(Global("kept"), "true");

    ASSERT_EQ(Run("local target = {a = 'old', z = 26} copy({a = 'new', b = false}, target)"
                  " r = target.a .. tostring(target.b) .. target.z"),
              "");
    // Without a metatable the copy overwrites a, carries over the value false and leaves z alone.
    EXPECT_EQ(Global("r"), "newfalse26");
}

TEST_F(StackHelpers, TracebackAddsTheStackToStringAndNumberMessages)
{
    struct Case
    {
        const char* code;
        const char* firstLine; // "" when no message line is expected
    } cases[] = {
        {"error('boom')", "[string \"error('boom')\"]:1: boom"},
        {"error(42, 0)", "42"},
        {"error({})", ""},
    };
    for (const Case& c : cases)
    {
        // The handler goes below the chunk, which puts it at -2 when lua_pcall runs with no
        // arguments. After the failure the handler and the message remain, hence the pop of 2.
        lua_pushcfunction(L, Lua::Traceback);
        ASSERT_EQ(luaL_loadstring(L, c.code), LUA_OK);
        ASSERT_EQ(lua_pcall(L, 0, 0, -2), LUA_ERRRUN);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 2);
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        if (*c.firstLine != '\0')
            EXPECT_EQ(text.rfind(std::string(c.firstLine) + "\nstack traceback:", 0), 0u) << text;
        else
            EXPECT_EQ(text.rfind("stack traceback:", 0), 0u) << text;
        // The handler's own frame comes first.
        EXPECT_NE(text.find("[C]: in function"), std::string::npos) << text;
    }
}

TEST_F(StackHelpers, ReadOnlyTableIsSharedAndRefusesGlobals)
{
    lua_register(L, "readonly", PushReadOnly);
    // rawequal ignores metamethods, so true means one and the same table.
    ASSERT_EQ(Run("a = readonly() b = readonly() r = tostring(rawequal(a, b))"), "");
    EXPECT_EQ(Global("r"), "true");

    // A chunk run in it reads globals through it but cannot make any.
    ASSERT_EQ(Run("local f = load('x = math.pi * 0 + 5', 'level', 't', readonly())"
                  " ok, message = pcall(f)"
                  " r = tostring(ok) .. '|' .. message .. '|' .. tostring(x)"),
              "");
    // The last field is x read from the real globals: the refused assignment must not have ended
    // up there either.
    EXPECT_EQ(Global("r"), "false|Making global variables in serialisation is not allowed|nil");
    ASSERT_EQ(Run("local f = load('return math.pi', 'level', 't', readonly()) r = tostring(f() == math.pi)"),
              "");
    EXPECT_EQ(Global("r"), "true");

    lua_getfield(L, LUA_REGISTRYINDEX, "ReadOnlyTable");
    Lua::PushReadOnlyTable(L);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
}
