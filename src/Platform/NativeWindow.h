#pragma once

#include "Platform/Window.h"

#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace Platform
{
// The layer's record of one window. Only the layer's own sources see it.
struct NativeWindow
{
    ~NativeWindow();

    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    std::thread::id thread;
    int32_t style = 0;
    int32_t exStyle = 0;
    void* userData = nullptr;
    WindowProcedure procedure = nullptr;

    std::mutex mutex; // guards posted and tasks
    std::deque<Message> posted;
    std::deque<std::packaged_task<void()>> tasks;

    // Touched on the window's thread only, by the event translation.
    Point lastMouse;                    // client pixels
    bool collectingDrop = false;        // between SDL's drop-begin and drop-complete
    std::vector<std::string> dropFiles; // UTF-8 paths of the drop being collected
    uint32_t ownMinimizeUntil = 0;      // SDL ticks (ms) until which a minimise is our own request
    bool altHeld = false;               // as of the last key message
    uint32_t ownChangeUntil = 0;        // SDL ticks (ms) until which focus changes follow our own change
    bool focusedBeforeChange = false;   // the window had the focus when our change began
    bool lossHidden = false;            // a focus loss of our own change was kept from the procedure
};

// Minimises the window on its thread, noting that the minimise that follows is ours and not the
// user's.
void MinimizeOnWindowThread(WindowHandle window);

// Shared by the layer's sources: the window registry, the error code, the wake-up event.
constexpr uint32_t kErrorInvalidWindowHandle = 1400;
// The window of an SDL window id, or null.
NativeWindow* FindWindow(uint32_t sdlId);
// False for null and for a handle that names no window.
bool IsLive(WindowHandle window);
void SetLastError(uint32_t code);
// Registers the event that wakes a pump blocked in SDL's event wait; false when SDL has none left.
bool RegisterWakeEvent();
// Wakes the pump of the window's thread.
void Wake();
bool OnWindowThread(WindowHandle window);
// Runs the calls other threads queued for this window.
void RunTasks(WindowHandle window);
} // namespace Platform
