/*
 * Attaches an input system to the shared test window, pumps posted messages into its inbound queue
 * and detaches it again. Messages are posted and pumped on the test's thread, while Shutdown comes
 * from a second one to show that it wakes a blocked pump.
 */
#include "Input/InputSystem.h"
#include "Core/Window.h"
#include "Platform/WindowConstants.h"
#include "Support/ExpectFatal.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using Input::InputEvent;

TEST(InputSystemDeathTest, InitializeNeedsAWindowWithAHandle)
{
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Input::InputSystem input;
                         input.Initialize(nullptr);
                     }),
                 "\\[InputSystem\\] \\[Fatal\\]: .*Tried to intiailise input with a NULL window");
    EXPECT_DEATH(TestSupport::RunUncaught(
                     []
                     {
                         Window& shared = TestSupport::SharedWindow();
                         // The death test runs this in a child process, so the shared window of
                         // the other tests keeps its handle.
                         Window empty(std::move(shared)); // leaves the shared one without a handle
                         Input::InputSystem input;
                         input.Initialize(&shared);
                     }),
                 "\\[InputSystem\\] \\[Fatal\\]: .*Tried to initialise input with a window with bad handle");
}

TEST(InputSystem, AttachPumpAndDetach)
{
    Window& window = TestSupport::SharedWindow();
    Input::InputSystem input;
    // Pumping before Initialize takes nothing, so this message stays queued and arrives with the
    // first real pump below.
    Platform::PostMessage(window.handle, Platform::Msg::KeyDown, 0x41, 1);
    EXPECT_EQ(input.PumpMessages(true), 0u) << "no pump before Initialize";

    ASSERT_TRUE(input.Initialize(&window));
    EXPECT_EQ(input.pumpWindow.load(), window.handle);
    // At least one, since the window may have messages of its own waiting.
    EXPECT_GE(input.PumpMessages(true), 1u);
    InputEvent event;
    ASSERT_TRUE(input.inbound.TryPop(event));
    EXPECT_EQ(event.type, Input::KeyDown);
    EXPECT_EQ(event.key, 0x41);

    // A posted quit ends the blocking pump and becomes a Quit event.
    Platform::PostMessage(window.handle, Platform::Msg::Quit, 0, 0);
    EXPECT_EQ(input.PumpMessages(false), 1u);
    ASSERT_TRUE(input.inbound.TryPop(event));
    EXPECT_EQ(event.type, Input::Quit);
    EXPECT_FALSE(input.inbound.TryPop(event));

    // Shutdown from the loop thread wakes the blocked pump on the window's thread.
    std::thread loop(
        [&]
        {
            // Gives the pump below time to block first.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            input.Shutdown();
        });
    input.PumpMessages(false);
    loop.join();
    EXPECT_EQ(input.pumpWindow.load(), nullptr);
    EXPECT_EQ(Platform::GetWindowUserData(window.handle), nullptr);
    Platform::PostMessage(window.handle, Platform::Msg::Close, 0, 0);
    EXPECT_EQ(input.PumpMessages(true), 0u);
    EXPECT_FALSE(input.inbound.TryPop(event)) << "no events after Shutdown";
    Platform::Message leftover;
    // Clears what the detached pump left behind, so the next user of the shared window does not
    // receive the Close.
    while (Platform::PeekMessage(leftover, window.handle))
        Platform::DispatchMessage(leftover);
}
} // namespace
