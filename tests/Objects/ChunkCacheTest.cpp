// Archetype chunks kept for one level load or one CreateObject call tree: each object still runs its
// chunk, every message stays as it was, and files are read again by the next tree.
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Objects/ArchetypeLoader.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"

#include "Support/LiveNames.h"
#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using TestSupport::LogCapture;

// A game that is never run, working in a fresh folder that each test fills with its files.
class ChunkCacheWorld : public ::testing::Test
{
public:
    ChunkCacheWorld() : cwd(folder.Path()), game(nullptr, Core::GameSettings{})
    {
        game.lua.Initialize(nullptr);
        L = game.lua.GetState();
        game.RegisterScriptTypes();
        game.systems.push_back(&game.lua);
        game.lua.RegisterLua(game.lua);
        // Chunks run with a read-only environment, but may change the tables it leads to.
        EXPECT_EQ(luaL_dostring(L, "Counter = { n = 0 }"), LUA_OK);
    }

    ~ChunkCacheWorld() override
    {
        game.rootSpace.DestroyNow(game);
        game.lua.Shutdown();
    }

    bool LoadLevel(const std::string& path)
    {
        game.rootSpace.levelPath = path;
        return game.rootSpace.LoadLevel(game);
    }

    // Runs a script chunk with `Root` set to the root space; false with the message on failure.
    bool Run(const std::string& code, std::string* error = nullptr)
    {
        game.rootSpace.PushLua(L);
        lua_setglobal(L, "Root");
        bool ok = luaL_dostring(L, code.c_str()) == LUA_OK;
        if (!ok && error != nullptr)
            *error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return ok;
    }

    std::vector<std::string> LiveNames() { return TestSupport::LiveNames(game.rootSpace); }

    TestSupport::TempDirectory folder;
    TestSupport::ScopedWorkingDirectory cwd;
    Core::Game game;
    lua_State* L = nullptr;
};

TEST_F(ChunkCacheWorld, EveryObjectRunsTheChunkOfItsFile)
{
    folder.Write("Archetypes/Counted.arch",
                 "Counter.n = Counter.n + 1 return { Name = 'Thing' .. Counter.n }\n");
    folder.Write("Archetypes/Pair.arch",
                 "return { Name = 'Pair', Children = { 'Archetypes/Counted.arch' } }\n");
    folder.Write("Levels/Many.lvl", "return { 'Archetypes/Counted.arch', 'Archetypes\\\\Counted.arch', "
                                    "'Archetypes/Pair.arch', 'Archetypes/Counted.arch' }\n");
    ASSERT_TRUE(LoadLevel("Levels/Many.lvl"));
    std::vector<std::string> expected = {"Thing1", "Thing2", "Thing3", "Pair", "Thing4"};
    std::vector<std::string> names = LiveNames();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    lua_getglobal(L, "Counter");
    lua_getfield(L, -1, "n");
    EXPECT_EQ(lua_tointeger(L, -1), 4);
    lua_settop(L, 0);
}

TEST_F(ChunkCacheWorld, FilesChangedBetweenTreesAreReadAgain)
{
    folder.Write("Archetypes/Thing.arch", "return { Name = 'Before' }\n");
    folder.Write("Levels/One.lvl", "return { 'Archetypes/Thing.arch', 'Archetypes/Thing.arch' }\n");
    ASSERT_TRUE(LoadLevel("Levels/One.lvl"));
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Before", "Before"}));

    folder.Write("Archetypes/Thing.arch", "return { Name = 'After' }\n");
    ASSERT_TRUE(LoadLevel("Levels/One.lvl"));
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"After", "After"}));

    // Two CreateObject calls from a script are two trees.
    folder.Write("Archetypes/Thing.arch", "return { Name = 'Third' }\n");
    ASSERT_TRUE(Run("Root:CreateObject('Archetypes/Thing.arch')"));
    folder.Write("Archetypes/Thing.arch", "return { Name = 'Fourth' }\n");
    ASSERT_TRUE(Run("Root:CreateObject('Archetypes/Thing.arch')"));
    // A tree that failed after keeping the file's chunk leaves nothing for the next tree to read.
    EXPECT_FALSE(Run("Root:CreateObject({ 'Archetypes/Thing.arch', 'Archetypes/Missing.arch' })"));
    folder.Write("Archetypes/Thing.arch", "return { Name = 'Fifth' }\n");
    ASSERT_TRUE(Run("Root:CreateObject('Archetypes/Thing.arch')"));
    std::vector<std::string> names = LiveNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Third"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Fourth"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Fifth"), 1);
}

TEST_F(ChunkCacheWorld, FailuresAreReportedForEveryObjectAsBefore)
{
    folder.Write("Archetypes/Syntax.arch", "return { Name = \n");
    folder.Write("Archetypes/Fails.arch", "error('failed on purpose')\n");
    folder.Write("Archetypes/Good.arch", "return { Name = 'Good' }\n");
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Archetypes/Syntax.arch", "Failed to load archetype/level file \"Archetypes/Syntax.arch\": "},
        {"Archetypes/Fails.arch", "Archetypes/Fails.arch:1: failed on purpose"},
        {"Archetypes/Missing.arch", "Failed to load archetype/level file \"Archetypes/Missing.arch\": "},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::string code =
            std::string("Root:CreateObject({ 'Archetypes/Good.arch', '") + c.path + "', '" + c.path + "' })";
        std::string first, second;
        EXPECT_FALSE(Run(code, &first)) << c.path;
        EXPECT_EQ(log.Count("Space", Debug::Level::Error, c.message), 1u) << c.path;
        // The failed tree kept chunks; the next one starts afresh and reports the same.
        EXPECT_FALSE(Run(code, &second)) << c.path;
        EXPECT_EQ(log.Count("Space", Debug::Level::Error, c.message), 2u) << c.path;
        EXPECT_EQ(first, second) << c.path;
    }

    // Failed children are logged per object, inside one level load.
    LogCapture log;
    folder.Write("Levels/Twice.lvl", "return { { Name = 'A', Children = { 'Archetypes/Fails.arch' } }, "
                                     "{ Name = 'B', Children = { 'Archetypes/Fails.arch' } } }\n");
    ASSERT_TRUE(LoadLevel("Levels/Twice.lvl"));
    EXPECT_EQ(log.Count("Space", Debug::Level::Error, "Archetypes/Fails.arch:1: failed on purpose"), 2u);
}
} // namespace
