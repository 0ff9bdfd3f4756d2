/*
 * Runs Core::Game objects and the built executable to pin down the frame loop: the order of
 * systems and spaces, the time step each space gets, and the ways a run can end. In-process tests
 * record the calls through updateObserver and shutdownObserver, then read the last frame's
 * profiler nodes. Run returns only after something stops the loop, so each such test clears
 * running from the observer or queues an input event beforehand. The data folder has to exist
 * before Run, as the fatal error for a missing one shows. Fatal errors are checked in death tests,
 * and signals and command-line behaviour in separate processes.
 */
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"
#include "Support/ShaderFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"
#include "Support/TestGame.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
using TestSupport::LogCapture;
using TestSupport::ScopedWorkingDirectory;
using TestSupport::TempDirectory;

using DataFolder = TestSupport::GameDataFolder;

// Fails its initialisation and has a null name, so AddSystem has to report the failure without a
// string to print. The other overrides only make the class concrete.
class NamelessFailingSystem : public Core::System
{
public:
    const char* GetName() override { return nullptr; }
    bool Initialize(Window*) override { return false; }
    void Update(Core::Game&, Space&, double, double, double) override {}
    void RegisterLua(Lua::LuaSystem&) override {}
    void OnObjectsDestroyed(Core::Game&, Space&) override {}
    void Shutdown() override {}
};
} // namespace

TEST(GameDeathTest, SecondRunIsFatal)
{
    // The expected text is a regular expression, so the literal square brackets are escaped.
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Core::Game game(nullptr, TestSupport::SingleThreadedSettings());
                         // Setting the flag by hand stands for a run already in progress; Run has
                         // to refuse before it touches the null window.
                         game.running = true;
                         game.Run();
                     }),
                 "\\[Game\\] \\[Fatal\\]: Exception: Game is already running!\nat: ");
}

TEST(GameDeathTest, FailedSystemWithoutNameIsFatal)
{
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Core::Game game(nullptr, TestSupport::SingleThreadedSettings());
                         NamelessFailingSystem system;
                         // The system's null name has to come out as the text NULL in the message.
                         game.AddSystem(system, nullptr);
                     }),
                 "Failed to initialise system NULL");
}

TEST(GameDeathTest, MissingDataFolderIsFatal)
{
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         TempDirectory empty;
                         // Run looks for its data folder relative to the working directory, so an
                         // empty directory is enough to make it fail.
                         ScopedWorkingDirectory cwd(empty.Path());
                         Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
                         game.Run();
                     }),
                 "\\[AssetManager\\] \\[Fatal\\]: Exception: Failed to change working directory: \\(2\\)");
}

TEST(Game, SetPausedLogsChangesOnly)
{
    LogCapture log;
    // A null window is enough here because the game is never run.
    Core::Game game(nullptr, TestSupport::SingleThreadedSettings());
    game.SetPaused(true);
    // Repeating the current state must not log again, so the count below stays at 1.
    game.SetPaused(true);
    EXPECT_EQ(log.Count("Core", Debug::Level::Debug, "pausing game"), 1u);
    game.SetPaused(false);
    EXPECT_TRUE(log.Contains("Core", Debug::Level::Debug, "Unpausing game"));
    EXPECT_FALSE(game.paused);
}

TEST(Game, RestartLevelDestroysChildrenAndRequestsTheLevel)
{
    Core::GameSettings settings = TestSupport::SingleThreadedSettings();
    settings.level = "Levels/Other.lvl";
    Core::Game game(nullptr, settings);
    Space* a = game.rootSpace.CreateChildSpace();
    // A grandchild makes the tree two levels deep, so the restart has to remove more than direct
    // children.
    a->CreateChildSpace();
    game.rootSpace.CreateChildSpace();
    game.RestartLevel();
    // The children are gone at once, while the load is only requested: the path is taken from the
    // settings and the flag stays set, since no frame runs here to serve it.
    EXPECT_EQ(game.rootSpace.firstChild, nullptr);
    EXPECT_EQ(game.rootSpace.levelPath, "Levels/Other.lvl");
    EXPECT_TRUE(game.rootSpace.loadRequested);
}

TEST(Game, FrameOrderOfSystemsAndSpaces)
{
    DataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    Space* a = game.rootSpace.CreateChildSpace();
    Space* aChild = a->CreateChildSpace();
    Space* b = game.rootSpace.CreateChildSpace();
    // Only a gets a priority; it is expected ahead of b, aChild and the root in each system's
    // pass.
    a->priority = 1;

    std::vector<std::pair<std::string, Space*>> updates;
    std::vector<double> dts;
    std::vector<uint64_t> frames;
    // Called once for each pair of system and space. The first call already clears running, yet
    // all 20 calls must still arrive.
    game.updateObserver = [&](Core::System& system, Space& space, double dt, double)
    {
        updates.emplace_back(system.GetName(), &space);
        dts.push_back(dt);
        frames.push_back(game.frameCount);
        // Like Game:Quit() from a script: the frame finishes, the loop stops.
        game.running = false;
    };
    std::vector<std::string> shutdowns;
    game.shutdownObserver = [&](Core::System& system) { shutdowns.emplace_back(system.GetName()); };

    EXPECT_EQ(game.Run(), 0);

    // The order of spaces within one system's pass, with the root last.
    const std::vector<Space*> order = {a, b, aChild, &game.rootSpace};
    const char* systemNames[] = {"Input", "Physics", "Lua", "Audio", "Graphics"};
    ASSERT_EQ(updates.size(), 20u);
    for (size_t i = 0; i < updates.size(); ++i)
    {
        // Five systems times four spaces give 20 updates, the system being the outer loop. For
        // example, i = 6 is system 6 / 4 = 1, Physics, with space 6 % 4 = 2, aChild.
        EXPECT_EQ(updates[i].first, systemNames[i / 4]) << i;
        EXPECT_EQ(updates[i].second, order[i % 4]) << i;
        EXPECT_DOUBLE_EQ(dts[i], 1.0 / 60.0) << "the load frame runs with 1/60 s";
        EXPECT_EQ(frames[i], 1u);
    }
    // Systems shut down in the reverse of their update order.
    EXPECT_EQ(shutdowns, (std::vector<std::string>{"Graphics", "Audio", "Lua", "Physics", "Input"}));
    EXPECT_EQ(game.rootSpace.firstChild, nullptr) << "child spaces are destroyed at the end";

    // The frame that ended the loop is still in the profiler: its root scope names the steps.
    const auto& nodes = Debug::Profiler::CurrentNodes();
    ASSERT_FALSE(nodes.empty());
    EXPECT_STREQ(nodes[0].name, "Root");
    std::vector<std::string> steps;
    for (int32_t child : nodes[0].children)
        steps.emplace_back(nodes[child].name);
    // Graphics stands before Input among the scopes although its update callbacks come last, so
    // this list can't be derived from the update order above.
    EXPECT_EQ(steps, (std::vector<std::string>{"Load Level", "Graphics", "Input", "Physics", "Lua Scripts",
                                               "Audio", "Delete Destroyed Objects"}));
    Debug::Profiler::TakeFrame();
}

TEST(Game, ALoadInAChildSpaceGivesEverySpaceASixtiethOnlyInThatFrame)
{
    DataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    Space* child = game.rootSpace.CreateChildSpace();
    std::map<uint64_t, std::map<Space*, double>> dts;
    game.updateObserver = [&](Core::System& system, Space& space, double dt, double)
    {
        // Sampling one system is enough to get a single time step for each space and frame.
        if (std::strcmp(system.GetName(), "Input") != 0)
            return;
        dts[game.frameCount][&space] = dt;
        // The request is made during frame 2, after that frame's loading step, so it is served in
        // frame 3. Frame 1 is the load frame of the root's own level.
        if (game.frameCount == 2 && &space == &game.rootSpace)
        {
            child->levelPath = "Levels/Start.lvl";
            child->loadRequested = true;
        }
        if (game.frameCount == 4)
            game.running = false;
    };
    game.Run();
    ASSERT_EQ(dts.size(), 4u);
    // Only the child loads, but the root gets the fixed step too.
    EXPECT_DOUBLE_EQ(dts[3][&game.rootSpace], 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(dts[3][child], 1.0 / 60.0);
    // The frames around it run with their measured times.
    EXPECT_NE(dts[2][&game.rootSpace], 1.0 / 60.0);
    EXPECT_NE(dts[4][&game.rootSpace], 1.0 / 60.0);
    // Exact equality is right here: both spaces receive the same measured value, not two separate
    // measurements.
    EXPECT_EQ(dts[4][&game.rootSpace], dts[4][child]);
    Debug::Profiler::TakeFrame();
}

TEST(Game, PausedGameSleepsAndPausedSpaceKeepsItsTime)
{
    DataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    Space* frozen = game.rootSpace.CreateChildSpace();
    // Values that no running clock would produce, so any advance of the paused space's time or
    // step would show.
    frozen->paused = true;
    frozen->time = 5.0;
    frozen->dt = 0.5;
    std::map<uint64_t, double> rootDt;
    std::vector<double> frozenSeen;
    game.updateObserver = [&](Core::System& system, Space& space, double dt, double time)
    {
        if (std::strcmp(system.GetName(), "Input") != 0)
            return;
        if (&space == &game.rootSpace)
            rootDt[game.frameCount] = dt;
        else
        {
            frozenSeen.push_back(time);
            EXPECT_DOUBLE_EQ(dt, 0.5);
        }
        // Pausing during frame 1 puts the sleep between the two frames, so it is frame 2 that
        // measures it.
        if (game.frameCount == 1)
            game.paused = true;
        if (game.frameCount == 2)
            game.running = false;
    };
    game.Run();
    // Two entries show that a paused game still updates its spaces.
    ASSERT_EQ(rootDt.size(), 2u);
    EXPECT_GE(rootDt[2], 0.066) << "the pause sleep counts into the next frame";
    // The paused space is still visited in both frames, each time with its old time.
    EXPECT_EQ(frozenSeen, (std::vector<double>{5.0, 5.0}));
    Debug::Profiler::TakeFrame();
}

TEST(Game, QuitEventEndsTheFrameBeforeTheUpdates)
{
    DataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    int updates = 0;
    game.updateObserver = [&](Core::System&, Space&, double, double) { ++updates; };
    std::vector<std::string> shutdowns;
    game.shutdownObserver = [&](Core::System& system) { shutdowns.emplace_back(system.GetName()); };
    // Queued before Run, so the first frame already finds it.
    game.input.inbound.Push(Input::Quit);
    EXPECT_EQ(game.Run(), 0);
    EXPECT_EQ(updates, 0);
    // The interrupted frame is counted, and all five systems are still shut down.
    EXPECT_EQ(game.frameCount, 1u);
    EXPECT_EQ(shutdowns.size(), 5u);
    Debug::Profiler::TakeFrame();
}

TEST(Game, CloseRequestEndsAfterTheUpdates)
{
    DataFolder data;
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    int updates = 0;
    game.updateObserver = [&](Core::System&, Space&, double, double) { ++updates; };
    game.input.inbound.Push(Input::Close);
    // Starting paused shows that the close request also lifts the pause.
    game.paused = true;
    EXPECT_EQ(game.Run(), 0);
    // One update for each of the five systems, as the root is the only space. Compare Input::Quit
    // above, which allows none.
    EXPECT_EQ(updates, 5);
    EXPECT_FALSE(game.paused) << "a close request ends the pause";
    EXPECT_EQ(game.frameCount, 1u);
    // The frame ended before its sweep.
    const auto& nodes = Debug::Profiler::CurrentNodes();
    ASSERT_FALSE(nodes.empty());
    // This sets a close request apart from Game:Quit in a script, where the sweep still runs.
    for (int32_t child : nodes[0].children)
        EXPECT_STRNE(nodes[child].name, "Delete Destroyed Objects");
    Debug::Profiler::TakeFrame();
}

TEST(GameProcess, QuitSignalEndsTheGameCleanly)
{
    TempDirectory folder;
    // An empty table is the smallest level that loads; the shaders and the font are copied so that
    // nothing is written to the error stream, which must stay empty below.
    folder.Write("Data/Levels/Start.lvl", "return {}\n");
    TestSupport::CopyShaders(folder.Path() / "Data");
    TestSupport::CopyFont(folder.Path() / "Data");
    // 15 is SIGTERM and 2 is SIGINT; both have to lead to the same orderly end.
    for (int signal : {15, 2})
    {
        TestSupport::ProcessResult result =
            TestSupport::RunProcess({QS_GAME_EXECUTABLE, "--fullscreen", "n", "--level", "Levels/Start.lvl"},
                                    folder.Path().string(), {"SDL_VIDEODRIVER=offscreen"}, 1500, signal);
        // Exit code 0 means the signal was handled; an unhandled one would have killed the
        // process.
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.output.find("[Game] [Debug]: Starting Game..."), std::string::npos) << result.output;
        // This line shows that the teardown of the spaces was reached, not just that the process
        // ended.
        EXPECT_NE(result.output.find("[Space] [Debug]: Deleting top space"), std::string::npos)
            << result.output;
        EXPECT_EQ(result.errors, "");
    }
}

TEST(GameProcess, SecondQuitSignalEndsAScriptStuckInALoop)
{
    TempDirectory folder;
    folder.Write("Data/Levels/Start.lvl", "return { Name = 'Stuck', Script = 'Scripts/Stuck.lua' }\n");
    // The flush is needed because output to a pipe is buffered, and the endless loop would never
    // let the text out.
    folder.Write("Data/Scripts/Stuck.lua", "print('stuck') io.stdout:flush() while true do end\n");
    TestSupport::CopyShaders(folder.Path() / "Data");
    for (int signal : {15, 2})
    {
        TestSupport::ProcessResult result = TestSupport::RunProcess(
            {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--level", "Levels/Start.lvl"}, folder.Path().string(),
            {"SDL_VIDEODRIVER=offscreen"}, 300, signal, 60000, 2, "stuck");
        // Proves that the script was running, so the process was ended from inside the loop and
        // not during startup.
        EXPECT_NE(result.output.find("stuck"), std::string::npos) << result.output << result.errors;
        // Ended by the signal itself, as an unhandled one would end it.
        EXPECT_EQ(result.signal, signal) << result.output << result.errors;
    }
}

TEST(GameProcess, MissingDataFolderEndsBeforeTheWindowShows)
{
    TempDirectory folder;
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n"}, folder.Path().string(), {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_NE(result.exitCode, 0);
    // A plain text search, so the brackets are not escaped as they are in the death test for the
    // same failure.
    EXPECT_NE(result.errors.find(
                  "[AssetManager] [Fatal]: Exception: Failed to change working directory: (2)\nat: "),
              std::string::npos)
        << result.errors;
}

TEST(GameProcess, HelpPrintsTheTextAndExitsZero)
{
    TempDirectory folder;
    TestSupport::ProcessResult result =
        TestSupport::RunProcess({QS_GAME_EXECUTABLE, "/?"}, folder.Path().string());
    EXPECT_EQ(result.exitCode, 0);
    // The exact length guards the whole help text, so any edit to that text needs this number
    // updated.
    EXPECT_EQ(result.output.size(), 628u);
    // rfind with position 0 can match only at the very start of the output.
    EXPECT_EQ(result.output.rfind("Options:\n", 0), 0u);
}
