/*
 * Drives archetype and level loading end to end: Lua values and fixture files go in, and the tests
 * check the objects that appear, the error returned and the messages logged. LevelWorld holds the
 * game and its Lua state; Create calls the script function directly, while LoadLevel goes through
 * the root space. Both fill the root space, which LiveNames, Find and TransformOf read back.
 * GoogleTest builds a fresh fixture for each test, but the cases inside one test share a world, so
 * the table-driven loops that count objects destroy and sweep what a case made before the next one
 * starts. Fixture paths such as Archetypes/Named.arch are relative and depend on the working
 * directory the fixture sets.
 */
#include "Objects/ArchetypeLoader.h"
#include "Components/ScriptComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Objects/GameObject.h"
#include "Objects/ObjectFixture.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"
#include "Support/SpecialFiles.h"
#include "Support/TempDirectory.h"

#include "Support/LiveNames.h"
#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using TestSupport::LogCapture;

// A game that is never run: its Lua state with the script types registered as the main loop does,
// working in the fixture Data folder, with the root space as the target of every load.
class LevelWorld : public ::testing::Test
{
public:
    // Members are initialised in declaration order, so the working directory is set before the
    // game is constructed.
    LevelWorld()
        : cwd(std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Levels/Data"), game(nullptr, Core::GameSettings{})
    {
        // Initialize has to come first: the state fetched on the next line is what the later
        // registration and every test use.
        game.lua.Initialize(nullptr);
        L = game.lua.GetState();
        game.RegisterScriptTypes();
        // The list receives the address of a member of game, so the entry stays valid exactly as
        // long as game does.
        game.systems.push_back(&game.lua);
        game.lua.RegisterLua(game.lua);
        // Record looks Results up by name when it is called, so the table has to exist by the
        // first call, not when the function is defined.
        lua_newtable(L);
        lua_setglobal(L, "Results");
        luaL_dostring(L, "function Record(text) Results[#Results + 1] = tostring(text) end");
    }

    // The objects go first, while the Lua state still exists; after Shutdown, a component being
    // destroyed would have no state left to work with.
    ~LevelWorld() override
    {
        game.rootSpace.DestroyNow(game);
        game.lua.Shutdown();
    }

    // The outcome of one Create call. On failure count stays 0 and error holds the message; on
    // success error stays empty.
    struct Created
    {
        // Starts as a failure, so a result that was never filled in does not pass for success.
        bool ok = false;
        // The number of Lua values returned, one for each top-level object; children are not among
        // them.
        int count = 0;
        std::string error;
    };

    // Space:CreateObject(root, <expression>) in a protected call.
    Created Create(const std::string& expression)
    {
        Created result;
        // The stack height on entry serves twice: to count the results, and to restore the stack
        // at the end.
        int top = lua_gettop(L);
        lua_pushcfunction(L, SpaceCreateObject);
        // The space becomes argument 1 and the value of the expression argument 2, which is why
        // the refusals speak of "argument #2".
        game.rootSpace.PushLua(L);
        EXPECT_EQ(luaL_loadstring(L, ("return " + expression).c_str()), LUA_OK) << expression;
        // Replaces the compiled chunk with its value, right above the space. This call is not
        // protected: the expression must evaluate without raising, and only the errors of
        // SpaceCreateObject itself are caught below.
        lua_call(L, 0, 1);
        // LUA_MULTRET keeps every result. The function and its two arguments are gone by then, so
        // what lies above top is the results: an archetype of three objects gives top + 3 and a
        // count of 3.
        result.ok = lua_pcall(L, 2, LUA_MULTRET, 0) == LUA_OK;
        if (result.ok)
            result.count = lua_gettop(L) - top;
        else
            result.error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
        // Drops the results or the error value. The message has to be copied before this, because
        // Lua owns the text and may free it once it is off the stack.
        lua_settop(L, top);
        return result;
    }

    std::vector<std::string> LiveNames() { return TestSupport::LiveNames(game.rootSpace); }

    // Searches by name and returns the first live match. Destroyed objects remain in the store
    // until a sweep, so they are skipped here; otherwise a failed creation would still be found.
    GameObject* Find(const std::string& name)
    {
        for (GameObject& object : game.rootSpace.GetObjectFactory().Objects())
        {
            if (!object.destroyed && object.name == name)
                return &object;
        }
        return nullptr;
    }

    // Null means either that no live object has the name or that the object has no Transform; a
    // test that expects null must establish by other means that the object was made.
    Components::TransformComponent* TransformOf(const std::string& name)
    {
        GameObject* object = Find(name);
        if (object == nullptr || object->GetTransform().IsNull())
            return nullptr;
        return game.rootSpace.GetStore<Components::TransformComponent>().Get(object->GetTransform());
    }

    // Removes the objects marked destroyed from the store. Without it they would pile up from case
    // to case.
    void Sweep() { game.rootSpace.DeleteDestroyedObjects(game); }

    // The space reads the file name from its levelPath field, so the path is set before the load.
    // Returns whether the level loaded.
    bool LoadLevel(const std::string& path)
    {
        game.rootSpace.levelPath = path;
        return game.rootSpace.LoadLevel(game);
    }

    // Declared before game on purpose: members are destroyed in reverse order, so the working
    // directory outlives the game.
    TestSupport::ScopedWorkingDirectory cwd;
    Core::Game game;
    lua_State* L = nullptr;
};

// The start of the name an object gets when its archetype gives none. What follows it varies, so
// the tests compare the prefix alone.
std::string DefaultNamePrefix()
{
    return "Object ";
}
} // namespace

// Accepted values: each row must succeed, return one result per object and leave exactly the named
// objects alive.
TEST_F(LevelWorld, ArchetypeValuesOfEveryKind)
{
    struct Case
    {
        const char* value;
        std::vector<std::string> names; // objects made, in store order; "" stands for a default name
        const char* warning;            // a Warning the call logs, or null
    };
    // A table with list entries is treated as a list, so the Name beside them in the 'Ignored' row
    // has no effect, while Override is applied to every object the list makes. A numeric Name is
    // accepted as text, 42 becoming "42". The four backslashes are two in the Lua source and one
    // in the path. An unknown key with a string value, such as Colour, costs a warning and not the
    // object.
    const Case cases[] = {
        {"nil", {""}, "Creating a blank gameobject from CreateFromArchetype"},
        {"{}", {""}, "Creating a blank gameobject from CreateFromArchetype"},
        {"'Archetypes/Nothing.arch'", {""}, "Creating a blank gameobject from CreateFromArchetype"},
        {"{ Name = 'Solo' }", {"Solo"}, nullptr},
        {"{ 'Archetypes/Named.arch', Override = { Name = 42 } }", {"42"}, nullptr},
        {"'Archetypes/Named.arch'", {"Named"}, nullptr},
        {"'Archetypes\\\\Windows.arch'", {"Backslashes"}, nullptr},
        {"{ 'Archetypes/Named.arch' }", {"Named"}, nullptr},
        {"{ 'Archetypes/Named.arch', 'Archetypes/Three.arch' }", {"Named", "A", "B", "C"}, nullptr},
        {"{ 'Archetypes/Named.arch', { Name = 'Inline' }, Name = 'Ignored' }", {"Named", "Inline"}, nullptr},
        {"{ 'Archetypes/Three.arch', Override = { Name = 'O' } }",
         {"O", "O", "O"},
         "Applying archetype override to 3 objects"},
        {"{ { Name = 'Base' }, Override = { Name = 'Renamed' } }", {"Renamed"}, nullptr},
        {"{ Name = 'Odd', Colour = 'red' }",
         {"Odd"},
         "Creating object from archetype: No component \"Colour\" exists"},
        {"{ Name = 'Keyed', [true] = 'x' }", {"Keyed"}, "No component \"<boolean key>\" exists"},
    };
    for (const Case& c : cases)
    {
        // A capture per case, so that a warning logged by an earlier row cannot satisfy this one.
        LogCapture log;
        Created created = Create(c.value);
        ASSERT_TRUE(created.ok) << c.value << ": " << created.error;
        EXPECT_EQ(created.count, static_cast<int>(c.names.size())) << c.value;
        std::vector<std::string> names = LiveNames();
        // Must stop the test on a mismatch: the loop below indexes both lists with the same i.
        ASSERT_EQ(names.size(), c.names.size()) << c.value;
        for (size_t i = 0; i < names.size(); ++i)
        {
            // rfind with position 0 can match only at the very start, which makes it a prefix
            // test.
            if (c.names[i].empty())
                EXPECT_EQ(names[i].rfind(DefaultNamePrefix(), 0), 0u) << c.value << ": " << names[i];
            else
                EXPECT_EQ(names[i], c.names[i]) << c.value;
        }
        // A null warning means that nothing is checked here, not that the log must be empty.
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(log.Contains("Space", Debug::Level::Warning, c.warning)) << c.value;
        }
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
}

// Rejected values: the call must raise, the message must contain the given text, and no live
// object may remain.
TEST_F(LevelWorld, RefusedArchetypeValues)
{
    struct Case
    {
        const char* value;
        const char* error;
    };
    // Lua writes '?' for the function name because the function is called straight from C++ and
    // has no name to report. Note the two kinds of bad key: a number under an unknown name (Count
    // = 3) makes the whole table invalid, whereas a string under an unknown name is merely warned
    // about in the test above. A known component such as Square raises its own message for a wrong
    // type.
    const Case cases[] = {
        {"5", "bad argument #2 to '?' (table expected, got number)"},
        {"{ 'Archetypes/Named.arch', Override = 5 }",
         "Failed to create objects from archetype: invalid table passed"},
        {"{ 1, 2 }", "Failed to create objects from archetype: invalid table passed"},
        {"{ Name = 'A', Count = 3 }", "Failed to create objects from archetype: invalid table passed"},
        {"{ Name = 'A', Override = { Name = 'B' } }", "Tried to apply an override archetype as an override"},
        {"{ Name = 'A', Square = 'red' }", "Bad argument for component Square: table expected, got string"},
        {"{ Name = 'A', Transform = {}, RigidBody = 'heavy' }",
         "Bad argument for component RigidBody: table expected, got string"},
        {"{ Name = {} }", "Bad argument for Name: string expected, got table"},
        {"'Archetypes/Missing.arch'", "Failed to load archetype: Archetypes/Missing.arch"},
        {"'Archetypes/Syntax.arch'", "Failed to load archetype: Archetypes/Syntax.arch"},
        {"'Archetypes/Fails.arch'", "Failed to load archetype: Archetypes/Fails.arch"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Created created = Create(c.value);
        EXPECT_FALSE(created.ok) << c.value;
        EXPECT_NE(created.error.find(c.error), std::string::npos) << c.value << ": " << created.error;
        // The half-built object is destroyed.
        EXPECT_TRUE(LiveNames().empty()) << c.value;
        // No DestroyAll is needed before this: the failed call has already marked its object
        // destroyed, as the check above confirms.
        Sweep();
    }
}

// The error returned to the script names the file alone; the cause goes to the log, which is what
// this test reads. Both calls fail, and their results are left unchecked.
TEST_F(LevelWorld, FileErrorsNameTheFileAndTheReason)
{
    LogCapture log;
    Create("'Archetypes/Syntax.arch'");
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error,
                             "Failed to load archetype/level file \"Archetypes/Syntax.arch\": "));
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "'}' expected"));
    Create("'Archetypes/Fails.arch'");
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "archetype failed on purpose"));
    // A traceback can be taken only while the failing stack still exists, so its presence shows
    // that the error was handled before the stack was unwound.
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "stack traceback"));
}

// Archetype and level files that are no regular files fail at once, with the reason.
TEST_F(LevelWorld, SpecialFilesAreNotLoaded)
{
    TestSupport::TempDirectory folder;
    const std::string path = (folder.Path() / "Special.lvl").string();
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
    {
        // Lives for one pass of the loop, so the same path can stand for a different kind of file
        // each time.
        TestSupport::ScopedSpecialFile file(path, special.kind);
        const std::string error = "Failed to load archetype/level file \"" + path + "\": cannot open " +
                                  path + ": " + special.reason;
        LogCapture log;
        Create("'" + path + "'");
        EXPECT_TRUE(LiveNames().empty()) << special.name;
        LoadLevel(path);
        // Both routes must log the identical text, once for Create and once for LoadLevel, hence
        // 2.
        EXPECT_EQ(log.Count("Space", Debug::Level::Error, error), 2u)
            << special.name << ": the archetype and the level";
        Sweep();
    }
}

// Loops through files and through plain tables must end in an error instead of recursing without
// end.
TEST_F(LevelWorld, SelfReferencingArchetypesEndWithAnError)
{
    struct Case
    {
        const char* value;
        const char* named; // the file the error names
    };
    // The first two rows expect the quoted file name in the message. The third builds a table
    // whose first entry is itself; it comes from no file, so the wording is checked instead.
    const Case cases[] = {
        {"'Archetypes/Self.arch'", "\"Archetypes/Self.arch\""},
        {"'Archetypes/SelfList.arch'", "\"Archetypes/SelfList.arch\""},
        {"(function() local t = {} t[1] = t return t end)()", "leads back to itself"},
    };
    for (const Case& c : cases)
    {
        Created created = Create(c.value);
        EXPECT_FALSE(created.ok) << c.value;
        EXPECT_NE(created.error.find(c.named), std::string::npos) << c.value << ": " << created.error;
        // Clears whatever the failed call may have left alive, so that the next case starts from
        // an empty space.
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
    // A table that leads back to itself names no file that was loaded before it and is not on its chain.
    Created loop = Create("{ 'Archetypes/Named.arch', (function() local t = {} t[1] = t return t end)() }");
    // Named.arch is the first list entry and is finished before the loop is met, so blaming it
    // would mislead.
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find("a table that leads back to itself"), std::string::npos) << loop.error;
    EXPECT_EQ(loop.error.find("Named.arch"), std::string::npos) << loop.error;
    game.rootSpace.GetObjectFactory().DestroyAll();
    Sweep();
    // Through children, the innermost failure is caught and logged where the children are made.
    LogCapture log;
    Created ping = Create("'Archetypes/PingA.arch'");
    // The outer object survives: an error among children does not travel up to the call that made
    // the parent.
    EXPECT_TRUE(ping.ok) << ping.error;
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "Failed to create child objects: "));
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "Archetypes/Ping"));
}

// One capture spans the whole test, so each check looks for text that only its own step can log.
TEST_F(LevelWorld, MembersAreAppliedThroughTheSetters)
{
    LogCapture log;
    ASSERT_TRUE(
        Create(
            "{ Name = 'Placed', Transform = { Position = { 1, 2, 7 }, Rotation = 0.5, Scale = { 3, 4 } } }")
            .ok);
    Components::TransformComponent* t = TransformOf("Placed");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->position[0], 1.0f);
    EXPECT_FLOAT_EQ(t->position[1], 2.0f);
    // The third number of Position ends up in Z, apart from the x and y pair, and is compared as
    // an exact value.
    EXPECT_EQ(t->Z, 7);
    EXPECT_FLOAT_EQ(t->rotation, 0.5f);
    EXPECT_FLOAT_EQ(t->scale[0], 3.0f);
    EXPECT_FLOAT_EQ(t->scale[1], 4.0f);

    // A Transform field that is not a table is ignored without a message.
    ASSERT_TRUE(Create("{ Name = 'Plain', Transform = 'here' }").ok);
    Components::TransformComponent* plain = TransformOf("Plain");
    // The ASSERT above has already shown that the object was made, so null here means that it has
    // no Transform.
    EXPECT_EQ(plain, nullptr);

    // A misspelt member is reported; the others are still set.
    ASSERT_TRUE(Create("{ Name = 'Typo', Transform = { Positon = { 9, 9 }, Scale = { 2, 2 } } }").ok);
    EXPECT_TRUE(log.Contains("Lua", Debug::Level::Warning, "Component has no member Positon"));
    ASSERT_NE(TransformOf("Typo"), nullptr);
    EXPECT_FLOAT_EQ(TransformOf("Typo")->scale[0], 2.0f);

    // A setter that raises fails the object.
    Created failed = Create("{ Name = 'Bad', Transform = { Position = { 'x', 'y' } } }");
    EXPECT_FALSE(failed.ok);
    // The member's name is put in front of the setter's own message. The log entry below adds the
    // component, so the two together locate the bad value.
    EXPECT_NE(failed.error.find("Failed to initialise member Position: "), std::string::npos) << failed.error;
    EXPECT_TRUE(
        log.Contains("Space", Debug::Level::Error, "Failed to initialise component Transform from table"));
    EXPECT_EQ(Find("Bad"), nullptr);
}

// A level's Rotation and Scale that are not finite as 32-bit floats are refused with a warning each;
// the level loads with the defaults in their place, and the child of the refused parent stays finite.
TEST_F(LevelWorld, NonFiniteTransformValuesOfALevelAreRefused)
{
    LogCapture log;
    ASSERT_TRUE(LoadLevel("Levels/NonFiniteTransform.lvl"));
    // Two warnings of each kind: one for Huge and one for Parent, the objects checked below.
    EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, "Transform rotation must be finite"), 2u);
    EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, "Transform scale must be finite"), 2u);
    for (const char* name : {"Huge", "Parent"})
    {
        Components::TransformComponent* t = TransformOf(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->rotation, 0.0f) << name;
        EXPECT_EQ(t->scale[0], 1.0f) << name;
        EXPECT_EQ(t->scale[1], 1.0f) << name;
    }
    // A child's world position is computed through its parent, so a rotation or scale that is not
    // finite would spread into it. With the defaults of 0 and 1 the result is exact, which allows
    // EXPECT_EQ on floats.
    float x = 0.0f, y = 0.0f;
    ASSERT_NE(TransformOf("Child"), nullptr);
    TransformOf("Child")->GetWorldPosition(x, y);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 2.0f);
}

// A component given as a plain string must act like the table form with its main member set:
// Source for Script, Frames for Sprite.
TEST_F(LevelWorld, ScriptAndSpriteShortForms)
{
    LogCapture log;
    ASSERT_TRUE(Create("{ Name = 'Short', Script = 'Scripts/Hello.lua' }").ok);
    ASSERT_TRUE(Create("{ Name = 'Long', Script = { Source = 'Scripts/Hello.lua' } }").ok);
    for (const char* name : {"Short", "Long"})
    {
        GameObject* object = Find(name);
        ASSERT_NE(object, nullptr);
        auto* script = game.rootSpace.GetStore<Components::ScriptComponent>().Get(
            object->GetComponent(Components::Script));
        ASSERT_NE(script, nullptr) << name;
    }
    // The Sprite short form sets the member Frames, like the long form.
    size_t before = log.Count("Lua", Debug::Level::Warning, "Component has no member Frames");
    Create("{ Name = 'S1', Sprite = 'Sprites/Ship.png' }");
    size_t afterShort = log.Count("Lua", Debug::Level::Warning, "Component has no member Frames");
    Create("{ Name = 'S2', Sprite = { Frames = 'Sprites/Ship.png' } }");
    size_t afterLong = log.Count("Lua", Debug::Level::Warning, "Component has no member Frames");
    EXPECT_EQ(afterShort - before, afterLong - afterShort);
    EXPECT_NE(Find("S1"), nullptr);
    EXPECT_NE(Find("S2"), nullptr);
}

// Each new child is put at the head of its parent's list: C1, then C2 before C1, then C3 before
// both, which gives C3, C2, C1.
TEST_F(LevelWorld, ChildrenAreLinkedNewestFirstWithTheirLocalValues)
{
    ASSERT_TRUE(Create("{ Name = 'Parent', Transform = { Position = { 10, 0 } }, Children = {"
                       "  { Name = 'C1', Transform = { Position = { 1, 0 } } },"
                       "  { Name = 'C2', Transform = { Position = { 2, 0 } } },"
                       "  { Name = 'C3' } } }")
                    .ok);
    auto& transforms = game.rootSpace.GetStore<Components::TransformComponent>();
    Components::TransformComponent* parent = TransformOf("Parent");
    ASSERT_NE(parent, nullptr);
    std::vector<std::string> order;
    // Links are handles, not pointers, so every step is resolved through the store. C3 declares no
    // Transform but is found on this walk, so being a child gives it one.
    for (Handle child = parent->firstChild; !child.IsNull(); child = transforms.Get(child)->nextSibling)
        order.push_back(transforms.Get(child)->owner.Get().name);
    EXPECT_EQ(order, (std::vector<std::string>{"C3", "C2", "C1"}));
    EXPECT_FLOAT_EQ(TransformOf("C1")->position[0], 1.0f);
    EXPECT_FLOAT_EQ(TransformOf("C2")->position[0], 2.0f);
    float worldX = 0.0f, worldY = 0.0f;
    TransformOf("C1")->GetWorldPosition(worldX, worldY);
    // The child keeps its local x of 1; the parent's 10 is added only in world space, giving 11.
    EXPECT_FLOAT_EQ(worldX, 11.0f);

    // Children on an object without Transform: one is added first.
    LogCapture log;
    ASSERT_TRUE(Create("{ Name = 'Bare', Children = { { Name = 'Kid' } } }").ok);
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Warning,
                             "Tried to add children to an object with no transform, adding a blank one"));
    EXPECT_NE(TransformOf("Bare"), nullptr);

    // Children that fail are logged; the parent stays.
    ASSERT_TRUE(Create("{ Name = 'Hopeful', Children = { 1, 2 } }").ok);
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "Failed to create child objects: "));
    EXPECT_NE(Find("Hopeful"), nullptr);
}

// An override that cannot be applied does not undo the creation: the call succeeds, the objects
// stay, and there is one message per object, numbered from 1.
TEST_F(LevelWorld, OverrideFailuresAreLoggedPerObject)
{
    LogCapture log;
    Created created = Create("{ 'Archetypes/Three.arch', Override = { Square = 5 } }");
    ASSERT_TRUE(created.ok) << created.error;
    EXPECT_EQ(created.count, 3);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error,
                                 "Failed to apply override to object " + std::to_string(i) +
                                     ": Bad argument for component Square: table expected, got number"));
    }
    // A string as Override gets as far as the objects and is logged there, unlike the number 5,
    // which makes the whole table invalid and raises.
    created = Create("{ 'Archetypes/Named.arch', Override = 'Renamed' }");
    ASSERT_TRUE(created.ok);
    EXPECT_TRUE(log.Contains(
        "Space", Debug::Level::Error,
        "Failed to apply override to object 1: Bad argument for Override: table expected, got string"));
}

// Shows at which point a load gives up the old objects, and what remains after each kind of
// failure.
TEST_F(LevelWorld, LevelLoadOutcomes)
{
    struct Case
    {
        const char* level;
        bool loads;
        // Whether the object made before the load is still alive afterwards.
        bool keepsOldObjects;
        std::vector<std::string> namesAfter; // besides the old object when kept
        const char* error;
    };
    // A file that is missing or does not compile leaves the space untouched. Once the file
    // compiles, the old objects are gone even if running it fails, as with Runtime.lvl.
    // BadObject.lvl fails as well but leaves "Kept" alive, so a failed load is not rolled back.
    const Case cases[] = {
        {"Levels/Good.lvl", true, false, {"First", "Named"}, nullptr},
        {"Levels/Syntax.lvl", false, true, {}, "Failed to load archetype/level file \"Levels/Syntax.lvl\": "},
        {"Levels/Missing.lvl",
         false,
         true,
         {},
         "Failed to load archetype/level file \"Levels/Missing.lvl\": "},
        {"Levels/Runtime.lvl", false, false, {}, "Failed to load level \"Levels/Runtime.lvl\": "},
        {"Levels/Nothing.lvl",
         false,
         false,
         {},
         "Failed to load level \"Levels/Nothing.lvl\": level table expected, got nil"},
        {"Levels/Global.lvl", false, false, {}, "Making global variables in serialisation is not allowed"},
        {"Levels/BadObject.lvl",
         false,
         false,
         {"Kept"},
         "Bad argument for component Square: table expected, got string"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Create("{ Name = 'Old' }");
        // Values that differ from the defaults, so a reset shows: x goes from 5 to 0 and the view
        // height from 7 to 20.
        game.graphics.SetCamera(vec2{5.0f, 6.0f}, 7.0f);
        EXPECT_EQ(LoadLevel(c.level), c.loads) << c.level;
        // The request flag must be clear after a failure too, not just after a success.
        EXPECT_FALSE(game.rootSpace.loadRequested);
        std::vector<std::string> expected = c.namesAfter;
        // The old object was created first and names are listed in store order, so it belongs at
        // the front.
        if (c.keepsOldObjects)
            expected.insert(expected.begin(), "Old");
        EXPECT_EQ(LiveNames(), expected) << c.level;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, c.error)) << c.level;
        }
        // Only a load without error resets the camera.
        vec2 camera = game.graphics.GetCamera();
        EXPECT_EQ(camera.x, c.loads ? 0.0f : 5.0f) << c.level;
        EXPECT_EQ(game.graphics.GetViewHeight(), c.loads ? 20.0f : 7.0f) << c.level;
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
}

// Writes the chunk `source`, precompiled, to the file.
void WritePrecompiled(lua_State* L, const std::string& source, const std::string& path)
{
    // ASSERT leaves only this helper, not the test that calls it; the function returns void
    // because ASSERT requires that.
    ASSERT_EQ(luaL_loadstring(L, source.c_str()), LUA_OK);
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "dump");
    // The stack holds the chunk, the string table and dump, so -3 is the chunk. A copy is passed
    // because the call consumes its argument.
    lua_pushvalue(L, -3);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK);
    // Precompiled code contains zero bytes, so the length must come from Lua and not from the
    // text's end. Binary mode keeps newline bytes unchanged, and the temporary stream closes the
    // file at the end of the statement.
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    std::ofstream(path, std::ios::binary).write(bytes, static_cast<std::streamsize>(size));
    // The chunk, the string table and the dumped bytes.
    lua_pop(L, 3);
}

TEST_F(LevelWorld, PrecompiledLevelsAndArchetypesLoad)
{
    TestSupport::TempDirectory folder;
    std::string archetype = (folder.Path() / "Compiled.arch").string();
    std::string level = (folder.Path() / "Compiled.lvl").string();
    std::string global = (folder.Path() / "Global.lvl").string();
    WritePrecompiled(L, "return { Name = 'CompiledArchetype', Transform = { Position = { 5, 6 } } }",
                     archetype);
    // The archetype's full path is written into the level's source, since the temporary folder
    // lies outside the working directory.
    WritePrecompiled(L, "return { { Name = 'CompiledLevel' }, '" + archetype + "' }", level);
    WritePrecompiled(L, "Leaked = true return {}", global);

    LogCapture log;
    ASSERT_TRUE(LoadLevel(level));
    // Objects appear in the order of the level's list, the inline table first and then the file.
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"CompiledLevel", "CompiledArchetype"}));
    ASSERT_NE(TransformOf("CompiledArchetype"), nullptr);
    EXPECT_EQ(TransformOf("CompiledArchetype")->position[0], 5.0f);
    EXPECT_EQ(ObjectTests::Complaints(log), 0u);
    // A precompiled chunk runs in the read-only environment too.
    EXPECT_FALSE(LoadLevel(global));
    EXPECT_TRUE(log.Contains("Space", Debug::Level::Error,
                             "Making global variables in serialisation is not allowed"));
}

// Depth and repetition are allowed by themselves; only a value inside itself is a loop. Detection
// must therefore follow the current chain and not remember every table or file seen.
TEST_F(LevelWorld, DeepTreesWithoutLoopsAreBuilt)
{
    struct Case
    {
        const char* value;
        int objects; // made in all
        int results;
    };
    // Children count as objects but not as results: 150 parents and the leaf make 151 objects and
    // 1 result. Wrapping a table in 150 lists adds no object. In the row with A and B, A has one
    // child and B has two, so 2 + 3 = 5 objects and 2 results.
    const Case cases[] = {
        {"(function() local t = { Name = 'Leaf' } for i = 1, 150 do t = { Name = 'L' .. i, Transform = {}, "
         "Children = t } end "
         "return t end)()",
         151, 1},
        {"(function() local t = { Name = 'Leaf' } for i = 1, 150 do t = { t } end return t end)()", 1, 1},
        {"(function() local t = { Name = 'Leaf' } for i = 1, 150 do t = { t, Override = { Name = 'Over' } } "
         "end "
         "return t end)()",
         1, 1},
        // The same table or file twice, but never inside itself.
        {"(function() local t = { Name = 'Twin' } return { t, t, { t } } end)()", 3, 3},
        {"(function() local leaf = { Name = 'Leaf' } return { { Name = 'A', Transform = {}, Children = leaf "
         "}, "
         "{ Name = 'B', Transform = {}, Children = { leaf, 'Archetypes/Named.arch' } } } end)()",
         5, 2},
        {"{ 'Archetypes/Named.arch', { 'Archetypes/Named.arch' } }", 2, 2},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Created created = Create(c.value);
        EXPECT_TRUE(created.ok) << c.value << ": " << created.error;
        EXPECT_EQ(created.count, c.results) << c.value;
        EXPECT_EQ(LiveNames().size(), static_cast<size_t>(c.objects)) << c.value;
        EXPECT_EQ(ObjectTests::Complaints(log), 0u) << c.value;
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
    // Built again because the loop above destroyed its objects.
    ASSERT_TRUE(Create("(function() local t = { Name = 'Leaf' } for i = 1, 150 do "
                       "t = { Name = 'L' .. i, Transform = {}, Children = t } end return t end)()")
                    .ok);
    // Every level is linked under the one above it.
    Components::TransformComponent* leaf = TransformOf("Leaf");
    ASSERT_NE(leaf, nullptr);
    int depth = 0;
    auto& transforms = game.rootSpace.GetStore<Components::TransformComponent>();
    // Climbs from the leaf until a Transform has no parent: Leaf, L1, up to L150, which is 150
    // steps.
    for (Components::TransformComponent* at = leaf; !at->parent.IsNull(); at = transforms.Get(at->parent))
        ++depth;
    EXPECT_EQ(depth, 150);
}

// Too deep and looping are separate diagnoses, so each block also checks that the other message is
// absent.
TEST_F(LevelWorld, TreesTooDeepAndLoopsAreReportedWithTheirFile)
{
    {
        LogCapture log;
        EXPECT_FALSE(LoadLevel("Levels/DeepList.lvl"));
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "Archetype nesting too deep"));
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "in \"Levels/DeepList.lvl\""));
        EXPECT_FALSE(log.Contains("Space", Debug::Level::Error, "leads back"));
    }
    {
        LogCapture log;
        Created created = Create("'Archetypes/DeepChildren.arch'");
        EXPECT_TRUE(created.ok) << created.error;
        // The deepest children that fit are made; the rest is reported where the children are made.
        EXPECT_GT(LiveNames().size(), 150u);
        // Exactly one report: the innermost parent catches the error, so the levels above it
        // neither fail nor log it again.
        EXPECT_EQ(log.Count("Space", Debug::Level::Error, "Failed to create child objects: "), 1u);
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "in \"Archetypes/DeepChildren.arch\""));
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error, "too deep"));
        EXPECT_FALSE(log.Contains("Space", Debug::Level::Error, "leads back"));
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
    {
        LogCapture log;
        LoadLevel("Levels/Loop.lvl");
        EXPECT_TRUE(log.Contains("Space", Debug::Level::Error,
                                 "a table that leads back to itself, in \"Levels/Loop.lvl\""));
        EXPECT_FALSE(log.Contains("Space", Debug::Level::Error, "too deep"));
        game.rootSpace.GetObjectFactory().DestroyAll();
        Sweep();
    }
    // A script made deep tree names no file.
    Created deep = Create("(function() local t = {} for i = 1, 1000 do t = { t } end return t end)()");
    // 1000 nested lists exceed the limit, while the 150 of the test above stay within it.
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.error.find("Archetype nesting too deep"), std::string::npos) << deep.error;
    EXPECT_EQ(deep.error.find(" in \""), std::string::npos) << deep.error;
}

// After each of the two levels has failed, a level that assigns a global must still be refused,
// which shows that the shared environment kept its protection.
TEST_F(LevelWorld, TheSharedReadOnlyEnvironmentCannotBeUnlocked)
{
    for (const char* level : {"Levels/Unlock.lvl", "Levels/Detach.lvl"})
    {
        LogCapture log;
        EXPECT_FALSE(LoadLevel(level)) << level;
        // A second capture, so that a message from the first load cannot stand in for the refusal
        // expected here.
        LogCapture later;
        EXPECT_FALSE(LoadLevel("Levels/Global.lvl")) << level;
        EXPECT_TRUE(later.Contains("Space", Debug::Level::Error,
                                   "Making global variables in serialisation is not allowed"))
            << level;
        // Reads the real global table, outside the environment the levels run in: no load may have
        // left a value there. The pop below keeps the stack level for the next pass.
        lua_getglobal(L, "Leaked");
        EXPECT_TRUE(lua_isnil(L, -1)) << level;
        lua_pop(L, 1);
    }
}
