/*
 * Connects a window's messages to the input queues and disposes of what is left at the end.
 * Initialize points the window's user data at the inbound queue, PumpMessages dispatches the
 * messages that fill it, and Shutdown undoes the link. The handle is atomic because Shutdown
 * clears it while a pump may be blocked waiting. Events hold their paths as plain pointers, so
 * queues emptied for good pass each event to DeletePath.
 */
#include "Input/InputSystem.h"

#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Platform/WindowConstants.h"

namespace Input
{
InputSystem::~InputSystem()
{
    if (demoFile != nullptr)
    {
        FlushDemo();
        // Tested again, so that a file FlushDemo has already closed and cleared is not closed
        // twice.
        if (demoFile != nullptr)
            std::fclose(demoFile);
    }
    for (DemoFrame& demo : demoFrames)
    {
        for (InputEvent& event : demo.events)
            DeletePath(event);
    }
}

bool InputSystem::Initialize(Window* window)
{
    if (window == nullptr)
        Debug::FatalError("InputSystem", "Tried to intiailise input with a NULL window");
    pumpWindow.store(window->handle);
    if (window->handle == nullptr)
        Debug::FatalError("InputSystem", "Tried to initialise input with a window with bad handle");
    Platform::SetWindowUserData(window->handle, &inbound);
    return true;
}

void InputSystem::Shutdown()
{
    Platform::WindowHandle handle = pumpWindow.load();
    if (handle != nullptr)
    {
        // Cleared before the wake-up, so that a pump that wakes finds the handle null and returns.
        pumpWindow.store(nullptr);
        Platform::SetWindowUserData(handle, nullptr);
        Platform::PostMessage(handle, Platform::Msg::Null, 0, 0);
    }
    DrainFrameQueue();
    InputEvent event;
    while (inbound.TryPop(event))
        DeletePath(event);
}

uint64_t InputSystem::PumpMessages(bool peek)
{
    uint64_t count = 0;
    Platform::Message message;
    for (;;)
    {
        // Read afresh on each pass: the message Shutdown posts ends a blocked wait, and the next
        // pass sees null.
        Platform::WindowHandle handle = pumpWindow.load();
        if (handle == nullptr)
            break;
        int taken =
            peek ? (Platform::PeekMessage(message, handle) ? 1 : 0) : Platform::GetMessage(message, handle);
        if (taken <= 0)
            break;
        ++count;
        Platform::TranslateMessage(message);
        Platform::DispatchMessage(message);
    }
    // A Quit that ends the blocking loop was not counted there: after 3 dispatched messages the
    // result is 4.
    if (message.message == Platform::Msg::Quit)
    {
        inbound.Push(Quit);
        return count + 1;
    }
    return count;
}

void InputSystem::DrainFrameQueue()
{
    InputEvent event;
    while (frame.TryPop(event))
        DeletePath(event);
}
} // namespace Input
