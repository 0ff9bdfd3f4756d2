/*
 * Checks how ProcessEvents turns one frame's events into state: the pause, debug drawing, level
 * reloads, the end of the run and fullscreen. Process loads the frame queue and runs the
 * processing directly, without a main loop, and the tests then read the flags of the game, its
 * spaces and the window. These flags carry over between calls on the same Game, so the order of
 * the steps matters. Three tests do without a window; the last one uses the shared test window.
 */
#include "Core/Game.h"
#include "Core/Window.h"
#include "Input/InputSystem.h"
#include "Support/InputEvents.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Input::InputEvent;
using namespace TestSupport::Events;

constexpr int32_t kPause = 0x13;
// Function keys have consecutive virtual-key codes, F1 being 0x70, so F11 is 0x70 + 10 = 0x7A.
constexpr int32_t kF1 = 0x70;
constexpr int32_t kF4 = 0x73;
constexpr int32_t kF5 = 0x74;
constexpr int32_t kF11 = 0x7A;

Core::GameSettings Settings(bool debugKeys)
{
    Core::GameSettings settings;
    settings.multithreaded = false;
    settings.fullscreen = false;
    settings.debugKeys = debugKeys;
    return settings;
}

// Runs one frame's event processing on the given events.
void Process(Core::Game& game, const std::vector<InputEvent>& events)
{
    // Processing leaves its events in the queue, so without the Clear they would count again: an
    // old Pause followed by a new one would toggle twice.
    game.input.frame.Clear();
    for (const InputEvent& event : events)
        game.input.frame.Push(event);
    game.input.ProcessEvents(game);
}

struct PauseStep
{
    const char* name;
    InputEvent event;
    // Expected after the event, starting from the state that the row before left behind, so rows
    // cannot be moved on their own.
    bool paused;
};

TEST(ProcessEvents, PauseRules)
{
    Core::Game game(nullptr, Settings(false));
    // The third row leaves the game paused, the seven events after it must not change that, and
    // key 0x41 then ends the pause. Later rows pause again before each event that is expected to
    // unpause.
    const PauseStep steps[] = {
        {"Pause pauses", Make(Input::KeyDown, kPause), true},
        {"a second Pause unpauses", Make(Input::KeyDown, kPause), false},
        {"Pause again", Make(Input::KeyDown, kPause), true},
        {"mouse movement", Make(Input::MouseMove, 3, 4), true},
        {"key release", Make(Input::KeyUp, 0x41), true},
        {"character", Make(Input::Char, 0x61), true},
        {"wheel", Make(Input::MouseWheel), true},
        {"mouse release", Make(Input::MouseUp), true},
        {"size", Make(Input::SizeChanged, 800, 600), true},
        {"drop", Make(Input::FileDropped), true},
        {"another key unpauses", Make(Input::KeyDown, 0x41), false},
        {"focus lost pauses", Activate(false), true},
        {"focus gained unpauses", Activate(true), false},
        {"minimise pauses", Make(Input::Minimize), true},
        {"mouse press unpauses", Make(Input::MouseDown, 1, 1), false},
        {"Pause", Make(Input::KeyDown, kPause), true},
        {"F11 without a window unpauses", Make(Input::KeyDown, kF11), false},
        {"Pause", Make(Input::KeyDown, kPause), true},
        {"F1 without debug keys only unpauses", Make(Input::KeyDown, kF1), false},
    };
    for (const PauseStep& step : steps)
    {
        InputEvent event = step.event;
        if (event.type == Input::FileDropped)
            event.path = nullptr;
        Process(game, {event});
        EXPECT_EQ(game.paused, step.paused) << step.name;
    }
    EXPECT_FALSE(game.input.closeRequested);
}

TEST(ProcessEvents, DebugKeysOnlyWithTheOption)
{
    // The same keys run with and without the option: the debug effects must equal debugKeys, while
    // the end of the pause is expected both times.
    for (bool debugKeys : {false, true})
    {
        Core::Game game(nullptr, Settings(debugKeys));
        Space* child = game.rootSpace.CreateChildSpace();
        Space* grandchild = child->CreateChildSpace();

        game.paused = true;
        Process(game, {Make(Input::KeyDown, kF1)});
        EXPECT_EQ(game.debugDraw, debugKeys);
        EXPECT_FALSE(game.paused);
        // A second F1 switches the drawing off again; without the option it was never on, so false
        // fits both rounds.
        Process(game, {Make(Input::KeyDown, kF1)});
        EXPECT_FALSE(game.debugDraw);

        game.paused = true;
        Process(game, {Make(Input::KeyDown, kF5)});
        EXPECT_FALSE(game.paused);
        EXPECT_EQ(game.rootSpace.loadRequested, debugKeys);
        EXPECT_EQ(child->loadRequested, debugKeys);
        EXPECT_EQ(grandchild->loadRequested, debugKeys) << "every space below the root";

        // F5 has set this flag when the option is on, so it is reset here to show that F4 makes a
        // request of its own.
        game.rootSpace.loadRequested = false;
        game.paused = true;
        Process(game, {Make(Input::KeyDown, kF4)});
        EXPECT_FALSE(game.paused);
        EXPECT_EQ(game.rootSpace.loadRequested, debugKeys) << "F4 restarts the configured level";
        // With the option on, F4 leaves the root without child spaces, so child and grandchild are
        // not used from here on.
        EXPECT_EQ(game.rootSpace.firstChild == nullptr, debugKeys);
    }
}

TEST(ProcessEvents, QuitAndCloseInOneFrame)
{
    Core::Game game(nullptr, Settings(false));
    // Set by hand because no main loop runs here; the false checked below must then come from the
    // Quit.
    game.running = true;
    game.paused = true;
    Process(game, {Make(Input::Quit), Make(Input::Close), Make(Input::KeyDown, 0x41)});
    EXPECT_FALSE(game.running.load());
    EXPECT_TRUE(game.input.closeRequested) << "a Quit does not stop the Close after it";
    EXPECT_FALSE(game.paused);

    // Processing works on a copy: the frame's events stay for the script delivery.
    InputEvent out;
    int left = 0;
    while (game.input.frame.TryPop(out))
        ++left;
    EXPECT_EQ(left, 3);
}

TEST(ProcessEvents, WindowKeysAndFocusWithAWindow)
{
    Window& window = TestSupport::SharedWindow();
    Core::Game game(&window, Settings(false));
    ASSERT_TRUE(game.input.Initialize(&window));

    Process(game, {Make(Input::KeyDown, kF11)});
    EXPECT_TRUE(window.fullscreen);

    // Losing the focus in fullscreen minimises the window: the procedure reports the empty size and
    // the minimise, which the next frame processes.
    Process(game, {Activate(false)});
    EXPECT_TRUE(game.paused);
    std::vector<InputEvent> next;
    InputEvent event;
    // The window reports into inbound, and no main loop swaps it into frame here, so the test pops
    // the events itself.
    while (game.input.inbound.TryPop(event))
        next.push_back(event);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].type, Input::SizeChanged);
    EXPECT_EQ(next[0].a, 0);
    EXPECT_EQ(next[0].b, 0);
    EXPECT_EQ(next[1].type, Input::Minimize);

    Process(game, {Make(Input::KeyDown, kF11)});
    EXPECT_FALSE(window.fullscreen);
    EXPECT_FALSE(game.paused) << "F11 ends the pause too";
    Process(game, {Activate(false)});
    // The loop above emptied inbound, so an event found here could only stem from the F11 or focus
    // steps since then.
    EXPECT_FALSE(game.input.inbound.TryPop(event)) << "a framed window is not minimised";

    Process(game, {Make(Input::Close)});
    EXPECT_TRUE(game.input.closeRequested);
    EXPECT_FALSE(game.paused);
    game.input.Shutdown();
}
} // namespace
