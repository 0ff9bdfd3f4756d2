#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The window layer: an SDL window that keeps the Win32-shaped state the engine reads and writes
// (style words, outer rectangle, user data, window procedure) and delivers Win32-encoded messages.
// Video calls run on the thread that created the window; calls from other threads are carried out
// there while it pumps, and wait for it.
namespace Platform
{
struct NativeWindow;
using WindowHandle = NativeWindow*;
using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;
using WindowProcedure = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Message
{
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
};

// The size limits a window procedure fills in for Msg::GetMinMaxInfo (LParam points at it).
struct MinMaxInfo
{
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

struct WindowClass
{
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    std::wstring name;
};

// Registers a class; false (error code set) when the name is taken or the video system fails.
bool RegisterWindowClass(const WindowClass& windowClass);
// Creates a hidden window of the class with an outer size of width by height; null on failure.
WindowHandle CreateWindow(int32_t exStyle, const std::wstring& className, const std::wstring& caption,
                          int32_t style, int x, int y, int width, int height);
// The error code of the last failed call on this thread.
uint32_t GetLastError();

int32_t GetWindowLong(WindowHandle window, int index);
int32_t SetWindowLong(WindowHandle window, int index, int32_t value);
void* GetWindowUserData(WindowHandle window);
void SetWindowUserData(WindowHandle window, void* data);
// Positions are the frame's top left corner (the client area's when there is no frame); sizes are the
// client area's.
bool GetWindowRect(WindowHandle window, Rect& rect);
bool IsZoomed(WindowHandle window);
// The bounds of the display that holds the window.
Rect GetMonitorRect(WindowHandle window);
// Returns once the window stands where it was sent, or a window manager has kept it elsewhere for a while.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags);
bool ShowWindow(WindowHandle window, int command);
bool UpdateWindow(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
bool BringWindowToTop(WindowHandle window);
// Minimises the window without destroying it.
bool CloseWindow(WindowHandle window);

// Runs the window procedure for the message on the window's thread and returns its result.
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Queues a message for the window's pump; it wakes a pump blocked in GetMessage.
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Blocks until a message for the window arrives: 1 for a message, 0 for Msg::Quit, -1 for a bad window.
int GetMessage(Message& message, WindowHandle window);
// Takes a waiting message without blocking; false when there is none.
bool PeekMessage(Message& message, WindowHandle window);
// Produces the character messages of a key message (ours come from text input, so nothing to do here).
void TranslateMessage(const Message& message);
LResult DispatchMessage(const Message& message);

// Runs the call on the window's thread and waits for it; runs it at once on that thread.
void RunOnWindowThread(WindowHandle window, const std::function<void()>& call);

// For the graphics context: the SDL window behind the handle.
void* GetSdlWindow(WindowHandle window);
} // namespace Platform
