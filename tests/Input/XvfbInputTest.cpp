#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Input/InputSystem.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/WindowConstants.h"
#include "Support/ShaderFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"
#include "Support/TestGame.h"

#include <gtest/gtest.h>

#include "lua.h"

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Real window behaviour under a real X server: XvfbInput runs this test program again under
// xvfb-run, where the XvfbInner tests drive windows with xdotool.
namespace
{
using TestSupport::ChildOutput;
using TestSupport::ProcessResult;
using TestSupport::RunProcess;

const char* const kXvfbRun = "/usr/bin/xvfb-run";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kOpenbox = "/usr/bin/openbox";

bool Inner()
{
    return std::getenv("QS_XVFB_INNER") != nullptr;
}

std::string Xdotool(const std::vector<std::string>& args, int timeoutMs = 15000)
{
    // A failing command is recorded but does not stop the test, and its output is returned all the
    // same. args[0] names the command in the message, so args must not be empty.
    std::vector<std::string> command = {kXdotool};
    command.insert(command.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(command, ".", {}, 0, 15, timeoutMs);
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.errors;
    return result.output;
}

// The X id of the first visible window of the program, waiting for it to appear. (Under the C.UTF-8
// locale Xlib types the caption in a way this xdotool does not match, so windows are found by class.)
std::string FindWindow(const std::string& className)
{
    // A search walks every window of the display and fails with BadWindow when one of them vanishes
    // during the walk (the window manager's or the game's own short-lived ones): search again.
    ProcessResult result;
    // Each search may wait up to 15 seconds for a window, so with the pauses the five attempts can
    // take about 76 seconds before this gives up.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        result = RunProcess({kXdotool, "search", "--sync", "--onlyvisible", "--classname", className}, ".",
                            {}, 0, 15, 15000);
        if (result.exitCode == 0 && !result.output.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(result.exitCode, 0) << "search: " << result.errors;
    // Takes the first id if several windows match. Without output id stays empty, which callers
    // can test for.
    std::istringstream ids(result.output);
    std::string id;
    ids >> id;
    return id;
}

std::string Describe(const Input::InputEvent& event)
{
    std::ostringstream text;
    // Codes are written in hex, so a press of 0x41 reads "KeyDown 41". A left click reads
    // "MouseDown 1 10,20", with the button before the position. Types without a case give just
    // their name.
    text << Input::EventNames[event.type];
    switch (event.type)
    {
    case Input::KeyDown:
    case Input::KeyUp:
    case Input::Char:
        text << " " << std::hex << event.key;
        break;
    case Input::MouseMove:
        text << " " << event.a << "," << event.b;
        break;
    case Input::MouseDown:
    case Input::MouseUp:
        text << " " << event.extra1 << " " << event.a << "," << event.b;
        break;
    case Input::MouseWheel:
    case Input::Activate:
        text << " " << (event.flag ? "true" : "false");
        break;
    default:
        break;
    }
    return text.str();
}

// Pumps the window for a while and describes the events it made.
std::vector<std::string> PumpFor(Input::InputSystem& input, int milliseconds)
{
    std::vector<std::string> events;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        input.PumpMessages(true);
        Input::InputEvent event;
        // The inbound queue is emptied in each round, so the list keeps the order in which the
        // events arrived.
        while (input.inbound.TryPop(event))
            events.push_back(Describe(event));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return events;
}

int Count(const std::vector<std::string>& events, const std::string& text)
{
    int count = 0;
    for (const std::string& event : events)
        count += event == text ? 1 : 0;
    return count;
}

std::string Join(const std::vector<std::string>& events)
{
    std::string text;
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

// Whether `expected` appears in `events` in this order, other events in between.
bool InOrder(const std::vector<std::string>& events, const std::vector<std::string>& expected)
{
    // Each expected text is matched with its first occurrence after the previous match. For the
    // events A, X, B and the expected A, B, next goes to 1 at A, stays there at X and reaches 2 at
    // B. An empty expectation holds for any events.
    size_t next = 0;
    for (const std::string& event : events)
    {
        if (next < expected.size() && event == expected[next])
            ++next;
    }
    return next == expected.size();
}
} // namespace

TEST(XvfbInput, UnderARealDisplay)
{
    if (Inner())
        GTEST_SKIP() << "already under the display";
    if (access(kXvfbRun, X_OK) != 0 || access(kXdotool, X_OK) != 0)
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ProcessResult result = RunProcess(
        {kXvfbRun, "-a", "-s", "-screen 0 1280x1024x24", self, "--gtest_filter=XvfbInner.*"},
        std::filesystem::current_path().string(), {"QS_XVFB_INNER=1", "SDL_VIDEODRIVER=x11"}, 0, 15, 180000);
    EXPECT_EQ(result.exitCode, 0) << ChildOutput(result.output) << ChildOutput(result.errors);
    EXPECT_NE(result.output.find("[  PASSED  ]"), std::string::npos) << ChildOutput(result.output);
    EXPECT_EQ(result.output.find("[  SKIPPED ]"), std::string::npos) << ChildOutput(result.output);
}

// The window-mode tests again, with a window manager managing the window.
TEST(XvfbInput, UnderARealDisplayWithAWindowManager)
{
    if (Inner())
        GTEST_SKIP() << "already under the display";
    if (access(kXvfbRun, X_OK) != 0 || access(kXdotool, X_OK) != 0 || access(kOpenbox, X_OK) != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or openbox missing";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ProcessResult result = RunProcess(
        {kXvfbRun, "-a", "-s", "-screen 0 1280x1024x24", "/bin/sh", "-c",
         std::string(kOpenbox) + " & sleep 1; exec \"$0\" --gtest_filter=XvfbInner.Fullscreen*", self},
        std::filesystem::current_path().string(), {"QS_XVFB_INNER=1", "SDL_VIDEODRIVER=x11"}, 0, 15, 180000);
    EXPECT_EQ(result.exitCode, 0) << ChildOutput(result.output) << ChildOutput(result.errors);
    EXPECT_NE(result.output.find("[  PASSED  ]"), std::string::npos) << ChildOutput(result.output);
    EXPECT_EQ(result.output.find("[  SKIPPED ]"), std::string::npos) << ChildOutput(result.output);
}

TEST(XvfbInner, TypedKeysAndMouseReachTheProcedure)
{
    if (!Inner())
        GTEST_SKIP() << "runs under xvfb-run from XvfbInput";
    std::setlocale(LC_ALL, "C.UTF-8");
    Window window = Window::Create(800, 600, false);
    Input::InputSystem input;
    ASSERT_TRUE(input.Initialize(&window));
    window.style |= Platform::Style::Visible;
    // FindWindow looks for visible windows, so the window has to be shown first.
    Platform::ShowWindow(window.handle, Platform::Show::Show);
    std::string id = FindWindow("engine_tests");
    ASSERT_FALSE(id.empty());
    Xdotool({"windowfocus", "--sync", id});
    // Puts the pointer elsewhere, so that the later move to 10,20 is a real one and gives a
    // MouseMove. Pumping afterwards takes the events of focus and pointer out before the typing
    // starts.
    Xdotool({"mousemove", "--window", id, "100", "50"});
    std::vector<std::string> settled = PumpFor(input, 300);
    EXPECT_GE(Count(settled, "Activate true"), 1) << Join(settled);

    // Nothing is pumped while xdotool works; its input waits and is handled by PumpFor below.
    Xdotool({"key", "--delay", "30", "a", "Shift_R", "Control_R", "F10"});
    // Held for a second, so that the X server's own key repeat sets in and has to be filtered out.
    Xdotool({"keydown", "b", "sleep", "1", "keyup", "b"});
    // X numbers the buttons left 1, middle 2, right 3, while the events use 1 for left, 2 for
    // right and 3 for middle. Clicking 1, 3, 2 therefore gives MouseDown 1, 2, 3. Buttons 4 and 5
    // are the wheel, up and down.
    Xdotool({"mousemove", "--window", id, "10", "20", "click", "1", "click", "3", "click", "2", "click", "4",
             "click", "5"});
    Xdotool({"key", "--delay", "30", "alt+a", "alt+F4"});
    std::vector<std::string> events = PumpFor(input, 1000);

    // Under Xvfb, xdotool presses the left modifier with the right one; the right one arrives as such.
    EXPECT_TRUE(
        InOrder(events, {"KeyDown 41",        "Char 61",          "KeyUp 41",          "KeyDown a1",
                         "KeyUp a1",          "KeyDown a3",       "KeyUp a3",          "KeyDown 42",
                         "KeyUp 42",          "MouseMove 10,20",  "MouseDown 1 10,20", "MouseUp 1 10,20",
                         "MouseDown 2 10,20", "MouseUp 2 10,20",  "MouseDown 3 10,20", "MouseUp 3 10,20",
                         "MouseWheel true",   "MouseWheel false", "KeyDown a4",        "Close",
                         "KeyDown 73"}))
        << Join(events);
    EXPECT_EQ(Count(events, "KeyDown 42"), 1) << "a held key repeats nothing\n" << Join(events);
    EXPECT_EQ(Count(events, "KeyDown 79") + Count(events, "KeyUp 79"), 0) << "F10 alone";
    EXPECT_EQ(Count(events, "Close"), 1);
    EXPECT_EQ(Count(events, "Char 61"), 1) << "Alt+A types a system character, which makes no event\n"
                                           << Join(events);
    EXPECT_TRUE(InOrder(events, {"KeyDown a4", "KeyDown 41", "KeyUp 41", "KeyDown 73"})) << Join(events);
    EXPECT_EQ(Count(events, "KeyUp 73"), 1) << "keys released after Alt+F4 arrive too";
    // One release of Alt for each of the two combinations, Alt+A and Alt+F4.
    EXPECT_EQ(Count(events, "KeyUp a4"), 2);
    EXPECT_NE(Platform::GetSdlWindow(window.handle), nullptr) << "Alt+F4 leaves the window";
    input.Shutdown();
    // Out of the way of the next test's window search (windows outlive their objects).
    Platform::ShowWindow(window.handle, Platform::Show::Hide);
}

TEST(XvfbInner, TypedKeyRunsTheConnectedScriptHandler)
{
    if (!Inner())
        GTEST_SKIP() << "runs under xvfb-run from XvfbInput";
    TestSupport::TempDirectory folder;
    folder.Write("Data/Levels/Start.lvl", "return {}\n");
    TestSupport::CopyShaders(folder.Path() / "Data");
    TestSupport::CopyFont(folder.Path() / "Data");
    // The game finds its Data folder through the working directory, so this has to come before the
    // game is made.
    TestSupport::ScopedWorkingDirectory cwd(folder.Path());
    Window window = Window::Create(800, 600, false);
    Core::Game game(&window, TestSupport::SingleThreadedSettings());

    // Once the Lua state is up (the first update of the first frame), an object runs the script.
    bool scriptAdded = false;
    std::string keysSeen;
    // The observer is called from within the game's updates, so it can use the Lua state on the
    // thread that runs the game. It is called again and again, hence the flag that keeps the
    // script from being added twice.
    game.updateObserver = [&](Core::System&, Space& space, double, double)
    {
        lua_State* L = game.lua.GetState();
        if (!scriptAdded && &space == &game.rootSpace)
        {
            GameObjectHandle object = space.GetObjectFactory().Create();
            object.Get().AddComponent(Components::Script);
            auto* script = space.GetStore<Components::ScriptComponent>().Get(
                object.Get().GetComponent(Components::Script));
            std::string path = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Input/Scripts/KeyFlag.lua";
            EXPECT_TRUE(script->SetScriptFile(L, path.c_str()));
            scriptAdded = true;
        }
        // Until the script has set KeysSeen the global is nil and keysSeen stays as it is. The
        // text is copied so that it can be checked after Run has returned. The pop is needed in
        // either case, as lua_getglobal pushes a value even when it is nil.
        if (lua_getglobal(L, "KeysSeen") == LUA_TSTRING)
            keysSeen = lua_tostring(L, -1);
        lua_pop(L, 1);
    };

    // Run holds the test's thread until the game ends, so the typing happens on another one. The
    // pauses let the focus arrive before the first key, and let the keys reach the script before
    // Alt+F4 ends the game.
    std::thread user(
        [&]
        {
            std::string id = FindWindow("engine_tests");
            Xdotool({"windowfocus", "--sync", id});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Xdotool({"key", "--delay", "50", "q", "w"});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // No Close handler: closing the window ends the game.
            Xdotool({"key", "alt+F4"});
        });
    EXPECT_EQ(game.Run(), 0);
    user.join();
    // The keys' low bytes: Q, W, then Alt (0xA4) and F4 (0x73, "s") of the closing Alt+F4.
    EXPECT_EQ(keysSeen, "QW\xA4s");
}

TEST(XvfbInner, ClosingTheGameWithoutAHandlerEndsIt)
{
    if (!Inner())
        GTEST_SKIP() << "runs under xvfb-run from XvfbInput";
    TestSupport::TempDirectory folder;
    folder.Write("Data/Levels/Start.lvl", "return {}\n");
    TestSupport::CopyShaders(folder.Path() / "Data");
    TestSupport::CopyFont(folder.Path() / "Data");
    ProcessResult game;
    // RunProcess returns when the program has ended, so it waits on a thread of its own. The
    // result is read after the join.
    std::thread runner(
        [&] {
            game = RunProcess({QS_GAME_EXECUTABLE, "--fullscreen", "n"}, folder.Path().string(), {}, 0, 15,
                              60000);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string id = FindWindow("quellstorm");
    // An EXPECT and not an ASSERT, because the runner has to be joined before the test returns.
    // Without a window no key is sent, and the game runs into its 60-second limit.
    EXPECT_FALSE(id.empty());
    if (!id.empty())
    {
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"key", "alt+F4"});
    }
    runner.join();
    EXPECT_EQ(game.exitCode, 0) << game.output << game.errors;
    EXPECT_NE(game.output.find("[Game] [Debug]: Starting Game..."), std::string::npos) << game.output;
    EXPECT_EQ(game.errors, "");
}

namespace
{
// What xdotool prints, whether or not it found what it was asked for.
std::string Query(const std::vector<std::string>& args)
{
    std::vector<std::string> command = {kXdotool};
    command.insert(command.end(), args.begin(), args.end());
    // The exit code is left out on purpose of the result: while the window changes, a query may
    // fail, and the caller just asks again.
    return RunProcess(command, ".", {}, 0, 15, 15000).output;
}

// Where xdotool finds the window: the text after "Position: " up to the screen number.
std::string PositionOf(const std::string& geometry)
{
    size_t at = geometry.find("Position: ");
    if (at == std::string::npos)
        return "";
    at += 10;
    return geometry.substr(at, geometry.find(' ', at) - at);
}

// The game started windowed or fullscreen; F11 pressed four times. After each switch the window must be
// shown, hold the focus, take keys, and either cover the screen exactly, at (0, 0), or have its own
// size at the place it had the first time it was windowed; the game must run on.
void SwitchTwiceWithF11(bool startFullscreen)
{
    TestSupport::TempDirectory folder;
    folder.Write("Data/Levels/Start.lvl", "return { Name = 'Keys', Script = 'Scripts/Keys.lua' }\n");
    folder.Write("Data/Scripts/Keys.lua",
                 "Input.ConnectKeyDown(function(key) print('key ' .. key) io.stdout:flush() end)\n");
    TestSupport::CopyShaders(folder.Path() / "Data");
    ProcessResult game;
    std::thread runner(
        [&]
        {
            game = RunProcess({QS_GAME_EXECUTABLE, "--fullscreen", startFullscreen ? "y" : "n", "--width",
                               "800", "--height", "600"},
                              folder.Path().string(), {}, 0, 15, 30000);
        });
    std::string id = FindWindow("quellstorm");
    ASSERT_FALSE(id.empty());
    Xdotool({"windowfocus", "--sync", id});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string windowedAt = startFullscreen ? "" : PositionOf(Query({"getwindowgeometry", id}));

    const char* keys[] = {"q", "w", "e", "r"};
    bool fullscreen = startFullscreen;
    for (const char* key : keys)
    {
        Xdotool({"key", "F11"});
        fullscreen = !fullscreen;
        const char* size = fullscreen ? "1280x1024" : "800x600";
        // The switch settles within a few frames; the window is looked at until then.
        std::string visible, focus, geometry, position;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            visible = Query({"search", "--onlyvisible", "--classname", "quellstorm"});
            focus = Query({"getwindowfocus"});
            focus = focus.substr(0, focus.find('\n'));
            geometry = Query({"getwindowgeometry", id});
            position = PositionOf(geometry);
            bool placed = fullscreen ? position == "0,0" : windowedAt.empty() || position == windowedAt;
            if (visible.find(id) != std::string::npos && focus == id &&
                geometry.find(size) != std::string::npos && placed)
                break;
        }
        const char* mode = fullscreen ? "fullscreen" : "windowed";
        EXPECT_NE(visible.find(id), std::string::npos) << "shown, " << mode;
        EXPECT_EQ(focus, id) << "focused, " << mode;
        EXPECT_NE(geometry.find(size), std::string::npos) << mode << geometry;
        if (fullscreen)
            EXPECT_EQ(position, "0,0") << "fullscreen covers the screen exactly, switch " << key << geometry;
        else if (windowedAt.empty())
            windowedAt = position;
        else
            EXPECT_EQ(position, windowedAt) << "windowed where it was before, switch " << key << geometry;
        Xdotool({"key", key});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    Xdotool({"key", "alt+F4"});
    runner.join();
    EXPECT_EQ(game.exitCode, 0) << game.output << game.errors;
    EXPECT_NE(game.output.find("key Q"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find("key W"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find("key R"), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("pausing game"), std::string::npos) << game.output;
}
} // namespace

// The name has to start with "Fullscreen": the run with a window manager picks its tests by that
// prefix, so this case runs both without and with one.
TEST(XvfbInner, FullscreenSwitchesBothWaysFromAWindowedStart)
{
    if (!Inner())
        GTEST_SKIP() << "runs under xvfb-run from XvfbInput";
    SwitchTwiceWithF11(false);
}

// Here the first F11 has to produce the 800x600 window, a size the game has not shown before, and
// the second the full 1280x1024 screen.
TEST(XvfbInner, FullscreenSwitchesBothWaysFromAFullscreenStart)
{
    if (!Inner())
        GTEST_SKIP() << "runs under xvfb-run from XvfbInput";
    SwitchTwiceWithF11(true);
}
