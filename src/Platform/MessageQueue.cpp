/*
 * Each window's queue is filled by posts and by translated SDL events, and emptied first in, first
 * out. GetMessage and PeekMessage work only on the window's thread and run calls queued by other
 * threads before they take a message. An event goes to the window it names, so pumping one window
 * can fill another's queue. SendMessage bypasses the queue.
 */
#include "Platform/DropFiles.h"
#include "Platform/EventTranslation.h"
#include "Platform/NativeWindow.h"
#include "Platform/Window.h"
#include "Platform/WindowConstants.h"

#include <SDL.h>

#include <mutex>
#include <vector>

// The message queue of each window: posting, sending, the pump that fills the queue from SDL's events,
// and dispatch to the window procedure.
namespace Platform
{
NativeWindow::~NativeWindow()
{
    // Drops still waiting in the queue are released with the window.
    for (const Message& message : posted)
    {
        if (message.message == Msg::DropFiles)
            DragFinish(DropFromWParam(message.wParam));
    }
}

namespace
{
void Post(WindowHandle window, const Message& message)
{
    std::lock_guard<std::mutex> lock(window->mutex);
    window->posted.push_back(message);
}

bool TakePosted(WindowHandle window, Message& out)
{
    std::lock_guard<std::mutex> lock(window->mutex);
    if (window->posted.empty())
        return false;
    out = window->posted.front();
    window->posted.pop_front();
    return true;
}

// Turns one SDL event into messages queued for the window it belongs to.
void Route(WindowHandle filter, const SDL_Event& event)
{
    // Quit names no window, so it goes to the one being pumped.
    if (event.type == SDL_QUIT)
    {
        Post(filter, Message{filter, Msg::Quit, 0, 0});
        return;
    }
    NativeWindow* window = nullptr;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        window = FindWindow(event.window.windowID);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        window = FindWindow(event.key.windowID);
        break;
    case SDL_TEXTINPUT:
        window = FindWindow(event.text.windowID);
        break;
    case SDL_MOUSEMOTION:
        window = FindWindow(event.motion.windowID);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        window = FindWindow(event.button.windowID);
        break;
    case SDL_MOUSEWHEEL:
        window = FindWindow(event.wheel.windowID);
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        window = FindWindow(event.drop.windowID);
        break;
    default:
        return;
    }
    // Events whose window is not found fall to the window being pumped.
    if (window == nullptr)
        window = filter;
    std::vector<Message> messages;
    TranslateWindowEvent(window, event, messages);
    // SDL leaves this string to the receiver; it is freed only after the translation has had the
    // event.
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)
        SDL_free(event.drop.file);
    for (const Message& message : messages)
        Post(window, message);
}

} // namespace

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (!IsLive(window) || window->procedure == nullptr)
        return 0;
    LResult result = 0;
    // The call writes to a local by reference, so this relies on RunOnWindowThread returning only
    // once it has run.
    RunOnWindowThread(window, [&] { result = window->procedure(window, message, wParam, lParam); });
    return result;
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (!IsLive(window))
    {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Post(window, Message{window, message, wParam, lParam});
    // Wakes after queueing, so that the woken pump finds the message.
    Wake();
    return true;
}

// Returns 0 for quit and -1 on failure, so a loop that tests only for nonzero would go on after an
// error.
int GetMessage(Message& message, WindowHandle window)
{
    if (!IsLive(window) || !OnWindowThread(window))
    {
        SetLastError(kErrorInvalidWindowHandle);
        return -1;
    }
    for (;;)
    {
        RunTasks(window);
        if (TakePosted(window, message))
            return message.message == Msg::Quit ? 0 : 1;
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0)
            return -1;
        // An event of a type Route does not handle makes no message, but still brings the loop
        // round to run tasks.
        Route(window, event);
    }
}

bool PeekMessage(Message& message, WindowHandle window)
{
    if (!IsLive(window) || !OnWindowThread(window))
        return false;
    RunTasks(window);
    SDL_Event event;
    // Drains every pending event before taking one message, where GetMessage reads events only
    // while the queue is empty.
    while (SDL_PollEvent(&event) != 0)
        Route(window, event);
    return TakePosted(window, message);
}

// Nothing to do: character messages are already made along with key and text input.
void TranslateMessage(const Message&) {}

LResult DispatchMessage(const Message& message)
{
    // A quit message belongs to the thread, not to a window procedure.
    if (message.message == Msg::Null || message.message == Msg::Quit || !IsLive(message.window) ||
        message.window->procedure == nullptr)
        return 0;
    // Runs on the calling thread, with no switch to the window's own as in SendMessage.
    return message.window->procedure(message.window, message.message, message.wParam, message.lParam);
}
} // namespace Platform
