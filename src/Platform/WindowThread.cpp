#include "Platform/NativeWindow.h"

#include <SDL.h>

#include <future>
#include <mutex>
#include <thread>

// Calls from other threads carried out on the window's thread while it pumps.
namespace Platform
{
namespace
{
constexpr uint32_t kOwnMinimizeMs = 2000;

uint32_t wakeEvent = 0;
} // namespace

bool RegisterWakeEvent()
{
    wakeEvent = SDL_RegisterEvents(1);
    return wakeEvent != static_cast<uint32_t>(-1);
}

void Wake()
{
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
}

bool OnWindowThread(WindowHandle window)
{
    return std::this_thread::get_id() == window->thread;
}

void RunTasks(WindowHandle window)
{
    for (;;)
    {
        std::packaged_task<void()> task;
        {
            std::lock_guard<std::mutex> lock(window->mutex);
            if (window->tasks.empty())
                return;
            task = std::move(window->tasks.front());
            window->tasks.pop_front();
        }
        task();
    }
}

void RunOnWindowThread(WindowHandle window, const std::function<void()>& call)
{
    if (OnWindowThread(window))
    {
        call();
        return;
    }
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    {
        std::lock_guard<std::mutex> lock(window->mutex);
        window->tasks.push_back(std::move(task));
    }
    Wake();
    done.get();
}

void MinimizeOnWindowThread(WindowHandle window)
{
    RunOnWindowThread(window,
                      [window]
                      {
                          if ((SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0)
                              return;
                          // The minimised notice that follows is ours, not the user's minimise command. A
                          // window manager that refuses sends none, so the note expires.
                          window->ownMinimizeUntil = SDL_GetTicks() + kOwnMinimizeMs;
                          if (window->ownMinimizeUntil == 0)
                              window->ownMinimizeUntil = 1;
                          SDL_MinimizeWindow(window->sdl);
                      });
}
} // namespace Platform
