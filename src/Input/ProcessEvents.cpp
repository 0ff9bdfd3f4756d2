/*
 * Applies the engine's own reactions to a frame's events: pausing, resizing, closing and the
 * function keys. ProcessEvents works on a copy of the frame queue, so the same events remain for
 * Update to hand to scripts. During playback the recorded events replace the live ones before that
 * copy is made; during recording each event is written between the frame's header and its flush.
 * It must run before Update, which may withdraw the close request made here.
 */
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Input/InputSystem.h"
#include "Platform/WindowConstants.h"

namespace Input
{
namespace
{
constexpr int32_t kKeyPause = 0x13;
constexpr int32_t kKeyF1 = 0x70;
constexpr int32_t kKeyF4 = 0x73;
constexpr int32_t kKeyF5 = 0x74;
constexpr int32_t kKeyF11 = 0x7A;

// The debug keys return early, each leaving the game unpaused. Every other key reaches the final
// test, F11 included: Pause pauses a running game, and any key, Pause too, resumes a paused one.
// With debugKeys off, F1, F4 and F5 merely resume.
void HandleKeyDown(Core::Game& game, int32_t key)
{
    if (key == kKeyF11 && game.window != nullptr)
        game.window->SetFullscreen(!game.window->fullscreen);
    if (game.settings.debugKeys)
    {
        switch (key)
        {
        case kKeyF1:
            game.debugDraw = !game.debugDraw;
            game.SetPaused(false);
            return;
        case kKeyF5:
            game.rootSpace.RequestReloadRecursive();
            game.SetPaused(false);
            return;
        case kKeyF4:
            game.RestartLevel();
            game.SetPaused(false);
            return;
        default:
            break;
        }
    }
    if (key == kKeyPause && !game.paused)
        game.SetPaused(true);
    else
        game.SetPaused(false);
}
} // namespace

void InputSystem::ProcessEvents(Core::Game& game)
{
    Debug::ProfileScope scope("Input");
    bool recording = replayMode == Core::ReplayRecord;
    bool playing = replayMode == Core::ReplayPlay;
    if (recording)
        WriteDemoHeader(game.frameCount);
    if (playing)
    {
        // Only the recorded events reach the engine and the scripts; the live ones are disposed of.
        demoMaxWidth = game.graphics.GetMaxViewportWidth();
        demoMaxHeight = game.graphics.GetMaxViewportHeight();
        EventQueue recorded = GetDemoEvents(game.frameCount);
        // Live events are drained before the swap, since their paths must be deleted while the
        // queue still holds them.
        DrainFrameQueue();
        frame.Swap(recorded);
    }
    // The copies share their path pointers with the frame queue, so this loop must not delete
    // them.
    EventQueue working(frame);

    InputEvent event;
    while (working.TryPop(event))
    {
        if (recording)
            WriteDemoEvent(event);
        switch (event.type)
        {
        case Quit:
            game.running.exchange(false);
            break;
        case Activate:
            // Losing focus minimizes a fullscreen window; the flag is false then, so the game also
            // pauses.
            if (!event.flag && game.window != nullptr && game.window->fullscreen)
                Platform::SendMessage(game.window->handle, Platform::Msg::SysCommand,
                                      Platform::SysCmd::Minimize, 0);
            game.SetPaused(!event.flag);
            break;
        case Minimize:
            game.SetPaused(true);
            break;
        case Close:
            if (game.window != nullptr)
            {
                Platform::SetForegroundWindow(game.window->handle);
                Platform::BringWindowToTop(game.window->handle);
            }
            game.SetPaused(false);
            // Only a request: a script handler for Close resets it during Update.
            closeRequested = true;
            break;
        case SizeChanged:
            // In playback no live resize has happened, so the window is brought to the recorded
            // size as well.
            if (playing && game.window != nullptr)
                Platform::SetWindowPos(game.window->handle, 0, 0, event.a, event.b,
                                       Platform::Pos::NoMove | Platform::Pos::NoZOrder);
            game.graphics.Resize(event.a, event.b);
            break;
        case KeyDown:
            HandleKeyDown(game, event.key);
            break;
        case MouseDown:
            game.SetPaused(false);
            break;
        default:
            break;
        }
    }
    if (recording)
        FlushDemo();
}
} // namespace Input
