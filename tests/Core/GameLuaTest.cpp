// The "Game" script table and its globals, in a world and in a real run.
#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Profiler.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"
#include "Support/ShaderFiles.h"
#include "Support/TempDirectory.h"
#include "Support/TestGame.h"
#include "Support/TestWindow.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using ScriptTypesTests::ScriptTypesWorld;

// Adds nothing to its base; it gives these tests a suite name of their own, while game, Eval and
// ExpectCases come from the inherited world.
class GameTable : public ScriptTypesWorld
{
};
} // namespace

TEST_F(GameTable, FieldsAndGlobalsAreTheSameValues)
{
    // Each case pairs a chunk with its results joined by commas. rawequal bypasses metamethods, so
    // "true" proves that the field and the global are one object, not merely two that compare
    // equal.
    ExpectCases({
        {"return type(Game.Quit), type(Game.SetFullscreen), type(Game.GetFullscreen), "
         "type(Game.ToggleFullscreen), type(Game.SetDebugDraw)",
         "function,function,function,function,function"},
        {"return rawequal(Game.MainSpace, MainSpace), rawequal(Game.Graphics, Graphics), "
         "rawequal(Game.Physics, Physics), rawequal(Game.Audio, Audio)",
         "true,true,true,true"},
        {"return type(Graphics), type(Physics), type(Audio), getmetatable(MainSpace).__name",
         "table,table,table,Space"},
    });
}

TEST_F(GameTable, WithoutAWindow)
{
    // Run is not called here, so the flag is raised by hand; otherwise the Quit check at the end
    // would have no change to see.
    game.running = true;
    // The colon passes Game as the first argument. With a dot, as in Game.SetFullscreen(true), the
    // true takes that place and the boolean is missing, hence "got no value". select('#', ...)
    // counts the results, so "1" rules out extra return values.
    ExpectCases({
        {"return Game:GetFullscreen()", "false"},
        {"return select('#', Game:GetFullscreen())", "1"},
        {"Game:SetFullscreen(true) Game:ToggleFullscreen() return Game:GetFullscreen()", "false"},
        {"Game:SetFullscreen(1)", "error: bad argument #1 to 'SetFullscreen' (boolean expected, got number)"},
        {"Game:SetFullscreen()", "error: boolean expected, got no value"},
        {"Game.SetFullscreen(true)", "error: boolean expected, got no value"},
        {"Game:SetDebugDraw('yes')", "error: boolean expected, got string"},
        {"Game:SetDebugDraw()", "error: boolean expected"},
    });
    // The two failing SetDebugDraw calls above must raise before they store anything.
    EXPECT_FALSE(game.debugDraw);
    ASSERT_EQ(Eval("Game:SetDebugDraw(true)"), "");
    EXPECT_TRUE(game.debugDraw);
    ASSERT_EQ(Eval("Game:SetDebugDraw(false)"), "");
    EXPECT_FALSE(game.debugDraw);
    // Surplus arguments raise no error, and a chunk without results evaluates to an empty string.
    ASSERT_EQ(Eval("Game:Quit(1, 2)"), "");
    EXPECT_FALSE(game.running.load());
}

TEST(GameTableWindow, FullscreenFunctions)
{
    // This window is shared with other tests, so it has to be windowed on entry and again at the
    // end. The two toggles below cancel out.
    Window& window = TestSupport::SharedWindow();
    ASSERT_FALSE(window.fullscreen);
    TestSupport::LogCapture log;
    {
        // The inner scope destroys the game before the log is examined, so messages from its
        // teardown are captured as well.
        Core::Game game(&window, Core::GameSettings{});
        // The order matters: GetState is only useful once Initialize has made the state, and the
        // chunks below can find Game only after the types are registered and the game is pushed.
        game.lua.Initialize(nullptr);
        game.RegisterScriptTypes();
        game.Lua_Push();
        lua_State* L = game.lua.GetState();
        auto run = [L](const char* code)
        {
            // The message is built only on failure, when the top of the stack holds the Lua error
            // text.
            EXPECT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
            lua_settop(L, 0);
        };
        run("First = Game:GetFullscreen()");
        run("Game:SetFullscreen(false) AfterFalse = Game:GetFullscreen()");
        EXPECT_FALSE(window.fullscreen);
        run("Game:ToggleFullscreen() AfterOne = Game:GetFullscreen()");
        EXPECT_TRUE(window.fullscreen);
        run("Game:ToggleFullscreen() AfterTwo = Game:GetFullscreen()");
        EXPECT_FALSE(window.fullscreen);
        // Called directly and not through run, because here an error is the expected result. The
        // error text it leaves on the stack is dropped by the lua_settop in the next run.
        EXPECT_NE(luaL_dostring(L, "Game:SetFullscreen('no')"), LUA_OK);
        EXPECT_FALSE(window.fullscreen);
        run("Result = tostring(First) .. tostring(AfterFalse) .. tostring(AfterOne) .. tostring(AfterTwo)");
        lua_getglobal(L, "Result");
        EXPECT_STREQ(lua_tostring(L, -1), "falsefalsetruefalse");
        // The space is destroyed while the Lua state is still open; the state is shut down last.
        game.rootSpace.DestroyNow(game);
        game.lua.Shutdown();
    }
    EXPECT_FALSE(log.Contains("Game", Debug::Level::Error, "Game did not clear up Lua stack in Lua_Push"));
}

// Game:Quit() from a script: the frame runs to its end (the later systems, the sweep), then the loop stops.
TEST(GameTableRun, QuitFromAScriptLetsTheFrameFinish)
{
    TestSupport::GameDataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());

    std::vector<std::string> updates;
    int quitCallsSeenByGraphics = -1;
    game.updateObserver = [&](Core::System& system, Space& space, double, double)
    {
        updates.push_back(std::to_string(game.frameCount) + " " + system.GetName());
        lua_State* L = game.lua.GetState();
        // The script is added during Input of frame 1, so the Lua system, which comes later in the
        // same frame, already runs it.
        if (game.frameCount == 1 && std::strcmp(system.GetName(), "Input") == 0)
        {
            GameObjectHandle object = space.GetObjectFactory().Create();
            object.Get().AddComponent(Components::Script);
            auto* script = space.GetStore<Components::ScriptComponent>().Get(
                object.Get().GetComponent(Components::Script));
            EXPECT_TRUE(script->SetScriptFile(L, ScriptTypesTests::FixtureScript("Quit.lua").c_str()));
        }
        if (std::strcmp(system.GetName(), "Graphics") == 0)
        {
            // Graphics follows Lua, so the global shows what the script did after its Quit call.
            // An unset global would read as 0, and the initial -1 would remain if Graphics were
            // never reached.
            lua_getglobal(L, "AfterQuit");
            quitCallsSeenByGraphics = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        }
    };
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(game.frameCount, 1u);
    // One entry for each system, since the root is the only space; Audio and Graphics still appear
    // although Quit was called during Lua.
    EXPECT_EQ(updates, (std::vector<std::string>{"1 Input", "1 Physics", "1 Lua", "1 Audio", "1 Graphics"}));
    EXPECT_EQ(quitCallsSeenByGraphics, 1) << "the script ran on past Quit, and the frame went on";
    const auto& nodes = Debug::Profiler::CurrentNodes();
    ASSERT_FALSE(nodes.empty());
    std::vector<std::string> steps;
    // Node 0 is the root scope, and its children are indices into the same node list.
    for (int32_t child : nodes[0].children)
        steps.emplace_back(nodes[child].name);
    EXPECT_EQ(steps.back(), "Delete Destroyed Objects") << "the frame's sweep ran";
    Debug::Profiler::TakeFrame();
}
