// The Script component with real script files: environments, Spawn, dofile, Input and the "Script" type.
#include "Lua/ScriptWorld.h"
#include "Lua/StackHelpers.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"
#include "Support/SpecialFiles.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using LuaTests::ScriptPath;
using LuaTests::ScriptWorld;
using Records = std::vector<std::string>;

// Both helpers work on the real globals, where Run executes its code. A script has its own
// environment and reaches these globals only for names that are missing there.
class ScriptComponents : public ScriptWorld
{
public:
    // Publishes the object's Script reference as a real global.
    void SetGlobalReference(const char* name, const GameObjectHandle& object)
    {
        PushScriptReference(object);
        lua_setglobal(L, name);
    }
    // Evaluates an expression in the real globals and gives tostring of the result.
    std::string Eval(const std::string& expression)
    {
        // Run reports only errors, so the value travels through a global. The argument has to be
        // one expression; statements are wrapped as "(function() ... end)()" and must return
        // something, because tostring raises an error when it gets no argument.
        std::string error = Run("__result = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "__result");
        // tostring has already turned nil and booleans into text, so there is a string here. It is
        // copied before the pop, since Lua's pointer is good only while Lua keeps the string.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

const std::string kFolder = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Lua/Scripts";

// A file's name as Lua puts it in front of a message: long paths keep their end behind "...".
std::string ChunkId(const std::string& path)
{
    // LUA_IDSIZE counts the closing zero byte, which takes one character from the visible name.
    const size_t room = LUA_IDSIZE - 1;
    if (path.size() <= room)
        return path;
    // With Lua's usual LUA_IDSIZE of 60 there is room for 59 characters. A path of 70 then keeps
    // its last 56, from position 14 on, and the three dots bring it back to 59.
    return "..." + path.substr(path.size() - (room - 3));
}
} // namespace

TEST_F(ScriptComponents, GlobalsOfAScriptStayInItsEnvironment)
{
    GameObjectHandle first = AddScript(root(), "Globals.lua", "{Label = 'mine'}");
    Frame(0.25);
    SetGlobalReference("First", first);
    // The reader gets the first script's reference through its Variables.
    GameObjectHandle reader = AddScriptObject(root());
    // The reader has no script yet, so its variables can be set first and are already in the
    // environment when the file starts to run.
    PushScriptReference(reader);
    lua_setglobal(L, "__reader");
    ASSERT_EQ(Run("__reader:SetVariables({Other = First})"), "");
    ASSERT_TRUE(Script(reader)->SetScriptFile(L, ScriptPath("ReadGlobals.lua").c_str()));
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"own:mine real:nil", "by name:nil through reference:mine"}));
    // rawget looks only into the globals table itself, so no metamethod can supply or hide a
    // value.
    EXPECT_EQ(Eval("rawget(_G, 'Secret')"), "nil");
}

TEST_F(ScriptComponents, EnvironmentFields)
{
    GameObjectHandle object = AddScript(root(), "Idle.lua", "{}", "Holder");
    SetGlobalReference("Ref", object);
    // Fields read through the reference come from the environment (methods aside).
    struct Case
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"type(Ref.GameObject)", "userdata"},
        {"getmetatable(Ref.GameObject).__name", "GameObject"},
        {"getmetatable(Ref.Space).__name", "Space"},
        {"type(Ref.dofile) .. tostring(Ref.dofile ~= dofile)", "functiontrue"},
        {"type(Ref.Spawn)", "function"},
        {"Ref.Script == Ref", "true"},
        {"rawequal(Ref.Script, Ref)", "false"},
        {"type(Ref.Input)", "table"},
        {"Ref.print == print", "true"},
        {"Ref.NoSuchName", "nil"},
        {"Ref.__inputFuncs", "nil"},
    };
    // Ref.Script is a second userdata for the same component, so it equals Ref through __eq but is
    // not the same object. print is found through the fallback to the globals, while dofile is the
    // environment's own function. There is no __inputFuncs field because no handler has been
    // connected yet.
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    // The thirteen connect functions, one per input event.
    EXPECT_EQ(
        Eval("(function() local names = {} for k, v in pairs(Ref.Input) do"
             " names[#names + 1] = k .. ':' .. type(v) end table.sort(names)"
             " return table.concat(names, ',') end)()"),
        "ConnectActivate:function,ConnectChar:function,ConnectClose:function,ConnectFileDropped:function,"
        "ConnectKeyDown:function,ConnectKeyUp:function,ConnectMinimize:function,ConnectMouseDown:function,"
        "ConnectMouseMove:function,ConnectMouseUp:function,ConnectMouseWheel:function,"
        "ConnectQuit:function,ConnectSizeChanged:function");
    // The environment's metatable is "EnvMeta", whose __index is the globals table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, Script(object)->envRef.Get());
    ASSERT_TRUE(lua_getmetatable(L, -1));
    luaL_getmetatable(L, "EnvMeta");
    // The environment's own metatable lies at -2 and the registered one at -1; being the same
    // table, they are shared and not a copy made for each script.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_getfield(L, -1, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // The five values are the environment, its metatable, EnvMeta, __index and the globals table.
    lua_pop(L, 5);
}

TEST_F(ScriptComponents, ScriptTypeIndexLooksAtMethodsBeforeTheEnvironment)
{
    // The variable is deliberately named like a method: reading GetSource through the reference
    // must still give the method, while Value has no such rival and comes from the environment.
    GameObjectHandle object = AddScript(root(), "Idle.lua", "{GetSource = 'shadowed', Value = 3}");
    Frame(0.25);
    SetGlobalReference("Ref", object);
    struct Case
    {
        std::string expression;
        const char* expected;
    } cases[] = {
        {"Ref.GetSource == getmetatable(Ref).GetSource", "true"},
        {"Ref.SetSource == Ref.SetScript", "true"},
        {"Ref.__name", "Script"},
        {"Ref.__eq == getmetatable(Ref).__eq", "true"},
        {"Ref.Value", "3"},
        {"Ref.string == string", "true"},
        {"Ref:GetSource() == '" + std::string(ScriptPath("Idle.lua")) + "'", "true"},
        {"table.concat(Ref:GetAllMembers(), ',')", "Source,Priority,Variables"},
        {"table.concat(getmetatable(Ref).GetAllMembers(), ',')", "Source,Priority,Variables"},
        {"Ref:GetVariables().Value", "3"},
    };
    // GetAllMembers also works without a reference, as the call through the metatable shows.
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    // __newindex writes into the environment, where the running script reads it as a global.
    ASSERT_EQ(Run("Ref.Seconds = 0.5 Ref.NewField = 'set'"), "");
    EXPECT_EQ(Eval("Ref.NewField"), "set");
    EXPECT_EQ(Eval("rawget(_G, 'NewField')"), "nil");
    // The script has to run again before the new Seconds can show up as the wait time of its
    // coroutine.
    Frame(0.25);
    EXPECT_EQ(Script(object)->coroutines[0].waitTime, 0.5);
}

TEST_F(ScriptComponents, ScriptReferencesCompareByComponent)
{
    GameObjectHandle a = AddScript(root(), "Idle.lua");
    GameObjectHandle b = AddScript(root(), "Idle.lua");
    SetGlobalReference("A1", a);
    SetGlobalReference("A2", a);
    SetGlobalReference("B", b);
    // The Transform sits on the same object as A1, so comparing the two shows that sharing an
    // owner is not enough to be equal.
    Handle transform = a.Get().AddComponent(Components::Transform);
    Lua::PushComponent(L, &root(), Components::Transform, transform);
    lua_setglobal(L, "T");
    EXPECT_EQ(Eval("A1 == A2"), "true");
    EXPECT_EQ(Eval("rawequal(A1, A2)"), "false");
    EXPECT_EQ(Eval("A1 == B"), "false");
    EXPECT_EQ(Eval("A1 == T"), "false");
    // Lua finds a userdata and a table unequal by their types and does not call __eq. The next two
    // lines therefore call the metamethod directly to reach its handling of foreign values.
    EXPECT_EQ(Eval("A1 == {}"), "false");
    EXPECT_EQ(Eval("getmetatable(A1).__eq(A1, 5)"), "false");
    // Only the first argument has to be a Script; a foreign second one, as in the line above, just
    // compares as false.
    EXPECT_NE(Eval("getmetatable(A1).__eq(5, A1)").find("Script expected, got number"), std::string::npos);
}

TEST_F(ScriptComponents, ScriptMethodsAndTheirErrors)
{
    GameObjectHandle object = AddScript(root(), "Idle.lua");
    SetGlobalReference("Ref", object);
    struct Case
    {
        const char* code;
        const char* expected; // value of tostring(result), or a part of the error
    } cases[] = {
        {"Ref:SetPriority(12) return Ref:GetPriority()", "12"},
        {"Ref:SetPriority(-7.0) return Ref:GetPriority()", "-7"},
        {"Ref:SetPriority('3') return Ref:GetPriority()", "3"},
        {"Ref:SetPriority(2^40) return Ref:GetPriority()", "2147483647"},
        {"Ref:SetPriority(-2^40) return Ref:GetPriority()", "-2147483648"},
        {"Ref:SetPriority(1.5)", "number has no integer representation"},
        {"Ref:SetPriority('x')", "number expected, got string"},
        {"Ref.GetPriority(5)", "Script expected, got number"},
        {"Ref:SetVariables(5)", "table expected, got number"},
        {"return Ref:SetScript({})", "string expected, got table"},
        {"return math.type(Ref:GetPriority())", "integer"},
    };
    for (const auto& c : cases)
    {
        // The wrapper turns statements into the single expression that Eval needs. Of the
        // priorities, 2^40 is 1099511627776 and ends at the largest 32-bit value, -2^40 at the
        // smallest, while 1.5 is refused instead of rounded. The string '3' and the float -7.0 are
        // accepted because they stand for whole numbers.
        std::string result = Eval("(function() " + std::string(c.code) + " end)()");
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.code << " -> " << result;
    }
}

TEST_F(ScriptComponents, SetVariablesKeepsTheFirstTableAndMergesLaterOnes)
{
    GameObjectHandle object = AddScriptObject(root());
    SetGlobalReference("Ref", object);
    ASSERT_EQ(Run("Vars = {a = 1} Ref:SetVariables(Vars)"), "");
    // rawequal shows that the component holds the caller's own table, so later merges are visible
    // through Vars.
    EXPECT_EQ(Eval("rawequal(Ref:GetVariables(), Vars)"), "true");
    ASSERT_EQ(Run("Ref:SetVariables({b = 2, a = 5})"), "");
    // The merge overwrites a with 5 and adds b as 2 in that same table, which joins to "52".
    EXPECT_EQ(Eval("rawequal(Ref:GetVariables(), Vars) and Vars.a .. Vars.b"), "52");

    // Set before the script: copied into the environment when it is made; set afterwards: at once.
    ASSERT_TRUE(Script(object)->SetScriptFile(L, ScriptPath("Idle.lua").c_str()));
    EXPECT_EQ(Eval("Ref.a"), "5");
    ASSERT_EQ(Run("Ref:SetVariables({Seconds = 2})"), "");
    EXPECT_EQ(Eval("Ref.Seconds"), "2");
    Frame(0.25);
    EXPECT_EQ(Script(object)->coroutines[0].waitTime, 2.0);

    // A variable named like an environment field replaces it.
    GameObjectHandle other = AddScriptObject(root());
    SetGlobalReference("Other", other);
    // These names are set before the script file, so they are copied in while the environment is
    // made and win over the fields it provides.
    ASSERT_EQ(Run("Other:SetVariables({GameObject = 'replaced', Spawn = 1})"), "");
    ASSERT_TRUE(Script(other)->SetScriptFile(L, ScriptPath("Idle.lua").c_str()));
    EXPECT_EQ(Eval("Other.GameObject .. Other.Spawn"), "replaced1");
}

// The stored Variables table's __newindex runs a script that grows the Script store; SetVariables finds
// its component again before it copies into the environment.
TEST_F(ScriptComponents, SetVariablesSurvivesAStoreGrowingMetamethod)
{
    // A lambda used as a Lua C function cannot capture anything, so the fixture travels as an
    // upvalue, which lua_pushcclosure takes off the stack.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(
        L,
        [](lua_State* state) -> int
        {
            auto* world = static_cast<ScriptComponents*>(lua_touserdata(state, lua_upvalueindex(1)));
            for (int i = 0; i < 64; ++i)
                world->AddScriptObject(world->root());
            return 0;
        },
        1);
    lua_setglobal(L, "Grow");
    GameObjectHandle object = AddScriptObject(root());
    SetGlobalReference("Ref", object);
    // This table is empty and becomes the stored one as it is, so its __newindex does not run yet.
    // It fires when a later merge writes a key that the table lacks.
    ASSERT_EQ(Run("Ref:SetVariables(setmetatable({}, {__newindex = function(t, k, v) Grow() rawset(t, k, v) "
                  "end}))"),
              "");
    ASSERT_TRUE(Script(object)->SetScriptFile(L, ScriptPath("Idle.lua").c_str()));
    // Seconds is new to the stored table, so the merge calls Grow in the middle of SetVariables. A
    // component pointer taken before that write may no longer be valid after it.
    ASSERT_EQ(Run("Ref:SetVariables({Seconds = 3})"), "");
    EXPECT_EQ(Eval("Ref.Seconds"), "3");
    // One object made by the test and 64 made by Grow, so the metamethod ran exactly once.
    EXPECT_EQ(root().GetStore<Components::ScriptComponent>().Count(), 65u);
}

TEST_F(ScriptComponents, SetScriptWithAMissingFileLeavesTheComponentEmpty)
{
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScript(root(), "Label.lua", "{Label = 'old'}");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"old"}));
    SetGlobalReference("Ref", object);
    std::string missing = kFolder + "/Missing.lua";
    // A file that cannot be opened gives the script false and a log entry, not a Lua error. The
    // old script is already gone by then, as the following checks show.
    EXPECT_EQ(Eval("Ref:SetScript('" + missing + "')"), "false");
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning, "Replacing existing script component"), 1u);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error,
                        "Failed to load script \"" + missing + "\": cannot open " + missing),
              1u);
    Components::ScriptComponent* component = Script(object);
    EXPECT_TRUE(component->coroutines.empty());
    // Zero is the value of a reference that holds nothing.
    EXPECT_EQ(component->envRef.Get(), 0);
    EXPECT_EQ(component->varsRef.Get(), 0);
    EXPECT_EQ(component->source, "");
    // The old script's coroutine must not run again, so this frame records nothing.
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), Records{});
    // The component itself still exists, so the reference resolves and the error is about the
    // missing environment, for reads as well as writes.
    EXPECT_NE(Eval("Ref.Label").find("Script component has no environment"), std::string::npos);
    EXPECT_NE(Eval("(function() Ref.Label = 1 end)()").find("Script component has no environment"),
              std::string::npos);
}

// Scripts and dofile files that are no regular files fail at once, with the reason.
TEST_F(ScriptComponents, SpecialFilesAreNotRun)
{
    TestSupport::TempDirectory folder;
    const std::string path = (folder.Path() / "Special.lua").string();
    // Runner is there only to lend its environment's dofile; Ref has no script and is used for
    // SetScript.
    SetGlobalReference("Runner", AddScript(root(), "Idle.lua", "{}"));
    SetGlobalReference("Ref", AddScriptObject(root()));
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
    {
        // The special file exists for one turn only, so each kind can use the same path.
        TestSupport::ScopedSpecialFile file(path, special.kind);
        // pcall returns false and then the message, and select(2, ...) drops the false. The text
        // has to match completely, so no script position may stand in front of it.
        EXPECT_EQ(Eval("select(2, pcall(Runner.dofile, '" + path + "'))"),
                  "cannot open " + path + ": " + special.reason)
            << special.name;
        // A new capture in each turn keeps the count of one separate for each kind of file.
        TestSupport::LogCapture log;
        EXPECT_EQ(Eval("Ref:SetScript('" + path + "')"), "false") << special.name;
        EXPECT_EQ(
            log.Count("LuaSystem", Debug::Level::Error,
                      "Failed to load script \"" + path + "\": cannot open " + path + ": " + special.reason),
            1u)
            << special.name;
    }
}

TEST_F(ScriptComponents, ScriptPathsAcceptBackslashes)
{
    GameObjectHandle object = AddScriptObject(root());
    std::string path = kFolder + "\\Label.lua";
    PushScriptReference(object);
    lua_setglobal(L, "Ref");
    ASSERT_EQ(Run("Ref:SetVariables({Label = 'slashed'})"), "");
    ASSERT_TRUE(Script(object)->SetScriptFile(L, path.c_str()));
    // The path is stored as it was given, with its backslash, although the file was found through
    // it.
    EXPECT_EQ(Script(object)->source, path);
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"slashed"}));
}

TEST_F(ScriptComponents, DoFileRunsInTheEnvironment)
{
    AddScript(root(), "DoFile.lua", "{Folder = '" + kFolder + "'}");
    Frame(0.25);
    Records records = TakeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "helper: first 2 set by helper nil");
    // rfind with position 0 can match only at the start, so this tests a prefix and lets Lua's
    // message go on after it.
    EXPECT_EQ(records[1].rfind("broken: false " + ChunkId(kFolder + "/Sub/Broken.lua") +
                                   ":1: unexpected symbol near '='",
                               0),
              0u)
        << records[1];
    EXPECT_EQ(records[2].rfind("missing: false cannot open " + kFolder + "/Sub/Missing.lua", 0), 0u)
        << records[2];
}

TEST_F(ScriptComponents, InputHandlersReplaceEachOther)
{
    // The capture has to start before the script's first frame, in which the handlers are
    // connected and the warning is logged.
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScript(root(), "Input.lua", "{}", "Player");
    Frame(0.25);
    Records records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("colon: false"), std::string::npos) << records[0];
    // Called with a colon, a connect function gets the Input table as its first argument, hence
    // "got table".
    EXPECT_NE(records[0].find("function expected, got table"), std::string::npos) << records[0];

    EXPECT_EQ(
        log.Count("LuaSystem", Debug::Level::Warning, "Replaced input handler for \"KeyDown\" for object \""),
        1u);
    // Counting without the event name shows that KeyDown was the only handler replaced.
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning, "Replaced input handler"), 1u);

    // The environment's own table maps event numbers to the latest handler.
    SetGlobalReference("Ref", object);
    // Entries 5 and 11 hold handlers and 6 does not, so an event without a handler has no entry.
    EXPECT_EQ(Eval("type(Ref.__inputFuncs[5]) .. type(Ref.__inputFuncs[11]) .. type(Ref.__inputFuncs[6])"),
              "functionfunctionnil");
    // Calling the entry directly gives one record, from the second handler; the first is no longer
    // reached.
    ASSERT_EQ(Run("Ref.__inputFuncs[5]('a', 'b')"), "");
    EXPECT_EQ(TakeRecords(), (Records{"second a,b"}));

    // A global of that name does not stand in for the environment's table.
    GameObjectHandle other = AddScriptObject(root());
    ASSERT_EQ(Run("__inputFuncs = {[5] = print}"), "");
    PushScriptReference(other);
    lua_setglobal(L, "Other");
    ASSERT_TRUE(Script(other)->SetScriptFile(L, ScriptPath("Input.lua").c_str()));
    Frame(0.25);
    // One warning comes from each of the two scripts. Had the global table been used, its entry at
    // 5 would already have counted as a handler and added a third.
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning, "Replaced input handler"), 2u);
    EXPECT_EQ(Eval("rawget(_G, '__inputFuncs')[5] == print"), "true");
}

TEST_F(ScriptComponents, ReplacedHandlerWarningNamesTheObjectThroughTostring)
{
    TestSupport::LogCapture log;
    // The placeholder "GameObject" metatable gets a __tostring here; a failing one costs only the text.
    luaL_getmetatable(L, "GameObject");
    lua_pushcfunction(L,
                      [](lua_State* state) -> int
                      {
                          lua_pushstring(state, "Player object");
                          return 1;
                      });
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
    GameObjectHandle object = AddScript(root(), "Idle.lua");
    SetGlobalReference("Ref", object);
    // The first call finds nothing to replace, so only the second one warns.
    ASSERT_EQ(Run("Ref.Input.ConnectChar(print) Ref.Input.ConnectChar(print)"), "");
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning,
                        "Replaced input handler for \"Char\" for object \"Player object\""),
              1u);

    luaL_getmetatable(L, "GameObject");
    lua_pushcfunction(L, [](lua_State* state) -> int { return luaL_error(state, "no text"); });
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
    // The third handler replaces the second while __tostring raises an error. The error stays
    // inside the warning: Run succeeds and the object is shown as "NULL".
    ASSERT_EQ(Run("Ref.Input.ConnectChar(print)"), "");
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning,
                        "Replaced input handler for \"Char\" for object \"NULL\""),
              1u);
}

TEST_F(ScriptComponents, SpawnChecksItsReference)
{
    Space* child = root().CreateChildSpace();
    GameObjectHandle keeper = AddScript(*child, "KeepSpawn.lua");
    Frame(0.25);
    GameObjectHandle caller = AddScript(root(), "Idle.lua");
    (void)keeper;
    (void)caller;

    // KeepSpawn.lua leaves its Spawn function and its Script reference in the real globals, which
    // lets code outside that script call them.
    EXPECT_EQ(Run("KeptSpawn(function() Record('spawned through kept Spawn') end)"), "");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"spawned through kept Spawn"}));
    EXPECT_NE(Run("KeptSpawn(5)").find("function expected, got number"), std::string::npos);

    // Once the space is gone, the kept Spawn and reference refuse without touching it.
    child->DestroyNow(game);
    // print is a valid function, so the refusal must come from the lost component and not from the
    // argument check shown above.
    EXPECT_NE(Run("KeptSpawn(print)").find("ScriptComponent in Spawn is NULL"), std::string::npos);
    EXPECT_NE(Run("KeptScript:GetSource()").find("Script handle has no space"), std::string::npos);
    // Reading a field takes another path than calling a method, and it has to notice the lost
    // space as well.
    EXPECT_NE(Run("return KeptScript.x").find("Script handle has no space"), std::string::npos);
}

TEST_F(ScriptComponents, SpawnWithTheNullHandleOrAStaleOne)
{
    AddScript(root(), "KeepSpawn.lua", "{Name = 'Null'}");
    GameObjectHandle stale = AddScript(root(), "KeepSpawn.lua", "{Name = 'Stale'}");
    Frame(0.25);

    // NullSpawn's reference is given the null handle.
    lua_getglobal(L, "NullSpawn");
    // The reference is built by hand, since PushComponent would push nil for a null handle. The
    // memory from lua_newuserdata has no contents until it is assigned.
    auto* reference =
        static_cast<Components::ComponentHandle*>(lua_newuserdata(L, sizeof(Components::ComponentHandle)));
    *reference = Components::ComponentHandle{&root(), Handle(), Components::Script, root().GetId()};
    luaL_setmetatable(L, "Script");
    // The function lies at -2 below the new userdata. The call pops the userdata and returns null
    // if there is no such upvalue, so the assertion also pins that Spawn keeps its reference in
    // upvalue 1.
    ASSERT_NE(lua_setupvalue(L, -2, 1), nullptr);
    lua_pop(L, 1);
    EXPECT_NE(Run("NullSpawn(print)").find("Handle to ScriptComponent in Spawn is NULL"), std::string::npos);

    // The component removed and swept: its handle no longer resolves, even after its slot is reused.
    stale.Get().RemoveComponent(Components::Script);
    Frame(0.25);
    // The new component may take the freed slot, and the old handle must not resolve to it.
    AddScriptObject(root());
    EXPECT_NE(Run("StaleSpawn(print)").find("ScriptComponent in Spawn is NULL"), std::string::npos);
    EXPECT_NE(Run("StaleScript:GetSource()").find("Script component is null"), std::string::npos);
}

TEST_F(ScriptComponents, ARemovedComponentRefusesMethodsUntilAndAfterTheSweep)
{
    GameObjectHandle object = AddScript(root(), "Idle.lua");
    SetGlobalReference("Ref", object);
    object.Get().RemoveComponent(Components::Script);
    // A Script reference refuses as soon as the component is marked as removed. After the sweep
    // the record itself is gone, and the message changes to "is null".
    EXPECT_NE(Run("Ref:GetSource()").find("Script component has been removed"), std::string::npos);
    EXPECT_NE(Run("return Ref.x").find("Script component has been removed"), std::string::npos);
    Frame(0.25);
    EXPECT_NE(Run("Ref:GetSource()").find("Script component is null"), std::string::npos);
}

TEST_F(ScriptComponents, ARefusedSpawnReleasesItsThread)
{
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScriptObject(root());
    lua_pushinteger(L, 42);
    int32_t notATable = luaL_ref(L, LUA_REGISTRYINDEX);
    // The environment reference is a valid registry number, but it leads to an integer instead of
    // a table.
    Script(object)->envRef.Reset(notATable);

    ASSERT_EQ(luaL_loadstring(L, "return 1"), LUA_OK);
    int top = lua_gettop(L);
    EXPECT_FALSE(Script(object)->SpawnCoroutine(L, 0));
    // The function is taken off the stack even though the spawn is refused, so the caller has
    // nothing to clean up.
    EXPECT_EQ(lua_gettop(L), top - 1);
    EXPECT_TRUE(Script(object)->coroutines.empty());
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Script component has invalid environment number"),
              1u);
    // The thread's reference was freed: the next reference takes the same number.
    lua_newtable(L);
    int32_t next = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    int32_t after = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_EQ(after, next + 1);
    EXPECT_LT(next, after);
    // Suppose the integer sits at 10 and the thread got 11. Once 11 is freed, next is 11 and after
    // is 12, and number 10 holds the integer. Were the thread still referenced, next would be 12
    // and this line would find the thread at 11.
    lua_rawgeti(L, LUA_REGISTRYINDEX, next - 1);
    EXPECT_FALSE(lua_isthread(L, -1));
    lua_pop(L, 1);

    luaL_unref(L, LUA_REGISTRYINDEX, next);
    luaL_unref(L, LUA_REGISTRYINDEX, after);
    luaL_unref(L, LUA_REGISTRYINDEX, notATable);
    // The number was just released by hand, so the component has to let go of it and not release
    // it again in its own clean-up.
    Script(object)->envRef.Reset();
}

TEST_F(ScriptComponents, CreatingTheEnvironmentTwiceWarnsAndReleasesTheOldOne)
{
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScript(root(), "Idle.lua");
    int32_t old = Script(object)->envRef.Get();
    ASSERT_GT(old, 0);
    Script(object)->CreateEnvironment(L);
    // CreateEnvironment leaves the new environment on the stack.
    lua_pop(L, 1);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning, "Overwriting script component environment"), 1u);
    // The number is not compared with the old one, because the registry may hand out a freed
    // number again.
    EXPECT_NE(Script(object)->envRef.Get(), 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Script(object)->envRef.Get());
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
}

TEST_F(ScriptComponents, MovingARecordHandsOverItsReferences)
{
    TestSupport::LogCapture log;
    Components::ScriptComponent moved(GameObjectHandle{});
    {
        Components::ScriptComponent source(GameObjectHandle{});
        // The numbers are made up and no Lua state is involved; the test follows only which record
        // holds them.
        source.envRef.Reset(7);
        source.varsRef.Reset(8);
        source.priority = 3;
        source.source = "a.lua";
        source.coroutines.push_back(Lua::ScriptCoroutine{Lua::RegistryRef(9), 0.0, 0.0});
        moved = std::move(source);
        EXPECT_EQ(source.envRef.Get(), 0);
        EXPECT_EQ(source.varsRef.Get(), 0);
        EXPECT_TRUE(source.coroutines.empty());
    }
    // The source was destroyed at the end of the block. It held nothing after the move, so its
    // destructor did not complain.
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Script component was not cleaned up!"), 0u);
    EXPECT_EQ(moved.envRef.Get(), 7);
    EXPECT_EQ(moved.varsRef.Get(), 8);
    EXPECT_EQ(moved.priority, 3);
    EXPECT_EQ(moved.source, "a.lua");
    EXPECT_EQ(moved.coroutines.size(), 1u);
    {
        Components::ScriptComponent taken(std::move(moved));
        EXPECT_EQ(taken.envRef.Get(), 7);
    }
    // This time the record is destroyed while it still holds its references, which gives the one
    // message. The destructor only reports this, so clean-up has to come before a record is
    // destroyed.
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Script component was not cleaned up!"), 1u);
}

TEST_F(ScriptComponents, PushComponentGivesNilWithoutAComponent)
{
    GameObjectHandle object = root().GetObjectFactory().Create();
    int top = lua_gettop(L);
    Lua::PushComponent(L, &root(), Components::Script, object.Get().GetComponent(Components::Script));
    EXPECT_TRUE(lua_isnil(L, -1));
    // The type None gives nil even though the handle has been filled in.
    Lua::PushComponent(L, &root(), Components::None, Handle(0, 1));
    EXPECT_TRUE(lua_isnil(L, -1));
    // Any other handle is pushed as it is, resolving or not.
    Lua::PushComponent(L, &root(), Components::Script, Handle(77, 3));
    auto* reference = static_cast<Components::ComponentHandle*>(luaL_checkudata(L, -1, "Script"));
    EXPECT_EQ(reference->space, &root());
    EXPECT_EQ(reference->handle, Handle(77, 3));
    EXPECT_EQ(reference->type, static_cast<uint32_t>(Components::Script));
    // Each of the three calls leaves exactly one value, nil included, so callers can rely on a
    // fixed stack effect.
    EXPECT_EQ(lua_gettop(L), top + 3);
    lua_setglobal(L, "Dangling");
    EXPECT_NE(Run("Dangling:GetSource()").find("Script component is null"), std::string::npos);
    lua_settop(L, top);
}

TEST_F(ScriptComponents, PushingAComponentWithoutASpaceIsFatal)
{
    // The death test runs its statement in a child process and matches the pattern against that
    // process's error output, so the brackets have to be escaped.
    EXPECT_DEATH(TestSupport::RunUncaught(
                     [this] { Lua::PushComponent(L, nullptr, Components::Script, Handle(0, 1)); }),
                 "\\[Lua\\] \\[Fatal\\]: Exception: Tried to push a component with a NULL space");
}

// A fatal error inside a binding passes through the script's pcall and the resume and ends the process.
TEST_F(ScriptComponents, AFatalErrorInABindingEndsTheProcess)
{
    lua_register(L, "FatalBinding",
                 [](lua_State*) -> int { Debug::FatalError("Test", "fatal inside a binding"); });
    AddScript(root(), "FatalBinding.lua");
    EXPECT_DEATH(TestSupport::RunUncaught(
                     [this]
                     {
                         Frame(0.25);
                         // This is reached only if the frame returns, and then the output shows
                         // that the error was swallowed on the way.
                         std::fprintf(stderr, "frame ended normally\n");
                     }),
                 "\\[Test\\] \\[Fatal\\]: Exception: fatal inside a binding");
    EXPECT_EQ(TakeRecords(), Records{});
}

TEST_F(ScriptComponents, OnObjectsDestroyedCleansOnlyMarkedComponents)
{
    GameObjectHandle kept = AddScript(root(), "Idle.lua");
    GameObjectHandle removed = AddScript(root(), "Idle.lua");
    // The handle is saved before the removal, so the record can still be looked up directly in the
    // store afterwards.
    Handle removedHandle = removed.Get().GetComponent(Components::Script);
    removed.Get().RemoveComponent(Components::Script);
    // The step is called on its own instead of through a frame, so the sweep does not follow and
    // the cleaned record can still be inspected.
    game.lua.OnObjectsDestroyed(game, root());
    EXPECT_EQ(Script(kept)->coroutines.size(), 1u);
    Components::ScriptComponent* cleaned = root().GetStore<Components::ScriptComponent>().Get(removedHandle);
    ASSERT_NE(cleaned, nullptr);
    EXPECT_TRUE(cleaned->coroutines.empty());
    EXPECT_EQ(cleaned->envRef.Get(), 0);
    EXPECT_EQ(cleaned->varsRef.Get(), 0);
}
