/*
 * Opens the top-level window and switches it between framed and borderless. Create registers the
 * window class if needed, opens the window and passes the handle to the constructor, which starts
 * out windowed and leaves the first switch to SetFullscreen. Styles, rectangle and maximised flag
 * are saved on the way into fullscreen and written back on the way out. One object holds a handle
 * at a time: a move leaves the source with null, which its destructor skips.
 */
#include "Core/Window.h"

#include "Debug/Logger.h"
#include "FileSystem/TextConversion.h"
#include "Input/WindowProc.h"
#include "Platform/WindowConstants.h"

#include <atomic>
#include <utility>

namespace
{
constexpr uint32_t kClassStyle = 0x23;
constexpr int32_t kExStyle = 0x310;
constexpr int32_t kStyle = 0x06CF0000;
constexpr int32_t kFullscreenExStyleCleared = 0x20301;
constexpr int32_t kFullscreenStyleCleared = 0xC40000;
constexpr uint32_t kPositionFlags = 0x34;
const wchar_t* const kClassName = L"HLY_Window";

std::atomic<bool> classRegistered{false};
} // namespace

void Window::RegisterWindowClass()
{
    if (classRegistered.load())
        return;
    Platform::WindowClass windowClass;
    windowClass.style = kClassStyle;
    windowClass.procedure = &Input::WindowProc;
    windowClass.name = kClassName;
    if (!Platform::RegisterWindowClass(windowClass))
    {
        Debug::GetLogger().Fatal<Debug::Exception>(
            "Window", "Failed to register window class: (" + std::to_string(Platform::GetLastError()) + ")");
    }
    // Reached only on success, since Fatal throws; after a failure the next call tries to register
    // again.
    classRegistered.store(true);
}

Window Window::Create(int width, int height, bool fullscreen)
{
    if (!classRegistered.load())
        RegisterWindowClass();
    std::wstring caption = ToWideString("Quellstorm!");
    Platform::WindowHandle handle =
        Platform::CreateWindow(kExStyle, kClassName, caption, kStyle, 0, 0, width, height);
    if (handle == nullptr)
    {
        Debug::GetLogger().Fatal<Debug::Exception>(
            "Window", "Failed to open window: (" + std::to_string(Platform::GetLastError()) + ")");
    }
    return Window(handle, fullscreen);
}

Window::Window(Platform::WindowHandle windowHandle, bool startFullscreen) : handle(windowHandle)
{
    exStyle = handle != nullptr ? Platform::GetWindowLong(handle, Platform::kGwlExStyle) : 0;
    style = handle != nullptr ? Platform::GetWindowLong(handle, Platform::kGwlStyle) : 0;
    wasMaximized = false;
    // Must be false before the SetFullscreen call below, which returns at once if the state
    // already matches. A windowed start therefore leaves the window as it was created.
    fullscreen = false;
    if (handle == nullptr)
        Debug::FatalError("Window", "Failed to create window: NULL handle");
    Platform::GetWindowRect(handle, rect);
    SetFullscreen(startFullscreen);
}

Window::Window(Window&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), exStyle(other.exStyle), style(other.style),
      rect(other.rect), wasMaximized(other.wasMaximized), fullscreen(other.fullscreen)
{
}

Window& Window::operator=(Window&& other) noexcept
{
    if (this != &other)
    {
        // The window held so far is given up before its handle is overwritten. Without the self
        // check, moving an object onto itself would minimise its own window.
        if (handle != nullptr)
            Platform::CloseWindow(handle);
        handle = std::exchange(other.handle, nullptr);
        exStyle = other.exStyle;
        style = other.style;
        rect = other.rect;
        wasMaximized = other.wasMaximized;
        fullscreen = other.fullscreen;
    }
    return *this;
}

Window::~Window()
{
    if (handle != nullptr)
    {
        Platform::CloseWindow(handle);
        handle = nullptr;
    }
}

void Window::SetFullscreen(bool on)
{
    if (on == fullscreen)
        return;
    // Only on the way in: on the way out the live styles and rectangle are the fullscreen ones and
    // would overwrite the saved windowed ones.
    if (!fullscreen)
    {
        wasMaximized = Platform::IsZoomed(handle);
        exStyle = Platform::GetWindowLong(handle, Platform::kGwlExStyle);
        style = Platform::GetWindowLong(handle, Platform::kGwlStyle);
        Platform::GetWindowRect(handle, rect);
    }
    fullscreen = on;
    if (on)
    {
        Platform::SetWindowLong(handle, Platform::kGwlExStyle, exStyle & ~kFullscreenExStyleCleared);
        // Only the live style loses the bits; the member keeps them for the way back. A saved
        // 0x06CF0000 gives 0x060B0000 here.
        Platform::SetWindowLong(handle, Platform::kGwlStyle, style & ~kFullscreenStyleCleared);
        // The rectangle need not start at zero: a monitor from left 1920 to right 3840 gives x
        // 1920 and width 1920.
        Platform::Rect monitor = Platform::GetMonitorRect(handle);
        // The flags keep the window's place in the z-order.
        Platform::SetWindowPos(handle, monitor.left, monitor.top, monitor.right - monitor.left,
                               monitor.bottom - monitor.top, kPositionFlags);
    }
    else
    {
        Platform::SetWindowLong(handle, Platform::kGwlExStyle, exStyle);
        Platform::SetWindowLong(handle, Platform::kGwlStyle, style);
        Platform::SetWindowPos(handle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                               kPositionFlags);
        // The rectangle was read while the window was still maximised, so it holds the maximised
        // bounds; the restore and maximise commands, in this order, bring back the state itself.
        if (wasMaximized)
        {
            Platform::SendMessage(handle, Platform::Msg::SysCommand, Platform::SysCmd::Restore, 0);
            Platform::PostMessage(handle, Platform::Msg::SysCommand, Platform::SysCmd::Maximize, 0);
        }
    }
}
