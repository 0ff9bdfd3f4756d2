#pragma once

#include "Platform/Window.h"

#include <cstdint>

// The game's single top-level window: created hidden, switched between a framed window and a
// borderless one that covers its monitor.
class Window
{
public:
    // Registers the window class once per process.
    static void RegisterWindowClass();
    // Creates the window hidden with an outer size of width by height pixels.
    static Window Create(int width, int height, bool fullscreen);

    Window(Platform::WindowHandle handle, bool fullscreen);
    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Minimises the window (it ends with the process).
    ~Window();

    void SetFullscreen(bool on);

    Platform::WindowHandle handle = nullptr;
    int32_t exStyle = 0; // saved (windowed) extended style
    int32_t style = 0;   // saved (windowed) style
    Platform::Rect rect; // saved window rectangle, screen coordinates
    bool wasMaximized = false;
    bool fullscreen = false;
};
