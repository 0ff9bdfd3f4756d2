#include "Platform/Window.h"

#include "Platform/DropFiles.h"
#include "Platform/InputMessages.h"
#include "Platform/NativeWindow.h"
#include "Platform/SanitizerModules.h"
#include "Platform/WindowConstants.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform
{
namespace
{
constexpr uint32_t kErrorClassAlreadyExists = 1410;
constexpr uint32_t kErrorClassDoesNotExist = 1411;
constexpr uint32_t kErrorVideoFailure = 1;

// Each thread has its own code, so a failure on one does not disturb another. Successful calls
// leave the old value in place.
thread_local uint32_t lastError = 0;

// Guards the three containers below. It is not recursive and IsLive takes it, so it must be free
// whenever a window procedure is called.
std::mutex registryMutex;
std::map<std::wstring, WindowClass> classes;
// Borrowed pointers; the records belong to ownedWindows.
std::map<uint32_t, NativeWindow*> windowsById;
// A window lives until the process ends, as it does with the thread that created it elsewhere; its
// record is freed at exit, its SDL window is left to the end of the process.
std::vector<std::unique_ptr<NativeWindow>> ownedWindows;

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;

    // The engine decides what closing and focus loss mean.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    KeepGraphicsModulesLoaded();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    return RegisterWakeEvent();
}

// The visible bit is compared with what SDL reports, so the window is shown or hidden only when
// that changes.
void ApplyStyle(WindowHandle window, int32_t style)
{
    NoteOwnChange(window);
    SDL_SetWindowBordered(window->sdl, (style & Style::Caption) != 0 ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdl, (style & Style::ThickFrame) != 0 ? SDL_TRUE : SDL_FALSE);
    bool shown = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
    if ((style & Style::Visible) != 0 && !shown)
        SDL_ShowWindow(window->sdl);
    else if ((style & Style::Visible) == 0 && shown)
        SDL_HideWindow(window->sdl);
}

// Asks the procedure for the minimum tracking size and applies it as SDL's minimum window size.
void ApplyMinimumSize(WindowHandle window)
{
    // Starts zeroed, so a procedure that ignores the message leaves SDL's minimum untouched.
    MinMaxInfo info{};
    SendMessage(window, Msg::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    if (info.minTrackSize.x > 0 && info.minTrackSize.y > 0)
        SDL_SetWindowMinimumSize(window->sdl, info.minTrackSize.x, info.minTrackSize.y);
}

// The size of the frame a window manager put above and left of the client area; 0 without one.
void FrameOffset(WindowHandle window, int& left, int& top)
{
    left = 0;
    top = 0;
    if (SDL_GetWindowBordersSize(window->sdl, &top, &left, nullptr, nullptr) != 0 || left < 0 || top < 0)
        left = top = 0;
}

// Where the window's frame starts (its client area without a frame), as the window rectangle gives it.
void FramePosition(WindowHandle window, int& x, int& y)
{
    int left = 0, top = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    FrameOffset(window, left, top);
    x -= left;
    y -= top;
}

// Moves the window's frame to (x, y). A window manager places a window by its frame, and SDL works out
// the frame from the extents it last heard of; right after a style change those are stale, and the
// window lands off by the old frame. So this pumps until the window has stood at the place for a few
// polls, moving it there again while it stands elsewhere, and gives up after a while for a manager
// that will not let it go there.
void MoveFrame(WindowHandle window, int x, int y)
{
    constexpr uint32_t kSettleMs = 600;
    constexpr int kStillPolls = 3;
    constexpr int kMoves = 3;
    auto moveThere = [&]
    {
        int left = 0, top = 0;
        FrameOffset(window, left, top);
        SDL_SetWindowPosition(window->sdl, x + left, y + top);
    };
    moveThere();
    const uint32_t end = SDL_GetTicks() + kSettleMs;
    int lastX = 0, lastY = 0;
    FramePosition(window, lastX, lastY);
    int still = 0;
    int moves = 0;
    while (!(still >= kStillPolls && lastX == x && lastY == y) && !SDL_TICKS_PASSED(SDL_GetTicks(), end))
    {
        SDL_Delay(10);
        SDL_PumpEvents();
        int nowX = 0, nowY = 0;
        FramePosition(window, nowX, nowY);
        still = nowX == lastX && nowY == lastY ? still + 1 : 0;
        lastX = nowX;
        lastY = nowY;
        if (still >= kStillPolls && (nowX != x || nowY != y) && moves < kMoves)
        {
            moveThere();
            FramePosition(window, lastX, lastY);
            still = 0;
            ++moves;
        }
    }
}

// Width goes into the low 16 bits and height into the high 16: 800 by 600 gives 0x02580320. Larger
// values lose their upper bits.
LParam PackSize(int width, int height)
{
    return static_cast<LParam>((static_cast<uint32_t>(height) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(width) & 0xFFFF));
}
} // namespace

NativeWindow* FindWindow(uint32_t sdlId)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    auto found = windowsById.find(sdlId);
    return found == windowsById.end() ? nullptr : found->second;
}

// Compares the pointer with the registered ones and never dereferences it, so a stale handle can
// be tested too. The map is keyed by id, hence the walk through its entries.
bool IsLive(WindowHandle window)
{
    if (window == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (const auto& entry : windowsById)
    {
        if (entry.second == window)
            return true;
    }
    return false;
}

bool RegisterWindowClass(const WindowClass& windowClass)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // A second registration under the same name fails and leaves the first in force.
    if (classes.count(windowClass.name) != 0)
    {
        lastError = kErrorClassAlreadyExists;
        return false;
    }
    classes[windowClass.name] = windowClass;
    return true;
}

WindowHandle CreateWindow(int32_t exStyle, const std::wstring& className, const std::wstring& caption,
                          int32_t style, int x, int y, int width, int height)
{
    WindowProcedure procedure = nullptr;
    {
        // The procedure is copied out under the lock, which is released before any SDL work or
        // message.
        std::lock_guard<std::mutex> lock(registryMutex);
        auto found = classes.find(className);
        if (found == classes.end())
        {
            lastError = kErrorClassDoesNotExist;
            return nullptr;
        }
        procedure = found->second.procedure;
    }
    if (!EnsureVideo())
    {
        lastError = kErrorVideoFailure;
        return nullptr;
    }

    // The title keeps only ASCII; each other character becomes a question mark, so "Café" turns
    // into "Caf?".
    std::string title;
    for (wchar_t c : caption)
        title += c < 0x80 ? static_cast<char>(c) : '?';

    // On X11 the pixel format is fixed when the window is created: 24 colour bits, 32 depth bits and
    // 8 stencil bits, double buffered, taking the closest depth the driver offers.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // The window starts hidden whatever the style asks; ShowWindow or SetWindowLong brings it up
    // later.
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if ((style & Style::ThickFrame) != 0)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & Style::Caption) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = nullptr;
    // The first depth that yields a window wins; creation fails only when all three are refused.
    for (int depth : {32, 24, 16})
    {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (sdl != nullptr)
            break;
    }
    if (sdl == nullptr)
    {
        lastError = kErrorVideoFailure;
        return nullptr;
    }
    KeepGraphicsModulesLoaded();

    auto* window = new NativeWindow();
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->thread = std::this_thread::get_id();
    // The recorded style must agree with the hidden window, so the visible bit is dropped even if
    // the caller passed it.
    window->style = style & ~Style::Visible;
    window->exStyle = exStyle;
    window->procedure = procedure;
    {
        // Registration comes before the first message, so calls the procedure makes with this
        // handle already pass IsLive.
        std::lock_guard<std::mutex> lock(registryMutex);
        windowsById[window->sdlId] = window;
        ownedWindows.emplace_back(window);
    }
    ApplyMinimumSize(window);
    return window;
}

uint32_t GetLastError()
{
    return lastError;
}

// Zero is both a valid style and the failure result of GetWindowLong and SetWindowLong. Setting
// the code to 0 before such a call lets the caller tell them apart.
void SetLastError(uint32_t code)
{
    lastError = code;
}

int32_t GetWindowLong(WindowHandle window, int index)
{
    if (!IsLive(window))
    {
        lastError = kErrorInvalidWindowHandle;
        return 0;
    }
    // Any index other than the extended style reads the plain style.
    return index == kGwlExStyle ? window->exStyle : window->style;
}

int32_t SetWindowLong(WindowHandle window, int index, int32_t value)
{
    if (!IsLive(window))
    {
        lastError = kErrorInvalidWindowHandle;
        return 0;
    }
    int32_t previous = 0;
    // The extended style is only recorded; the plain style is also applied to the SDL window
    // below.
    if (index == kGwlExStyle)
    {
        previous = window->exStyle;
        window->exStyle = value;
        return previous;
    }
    previous = window->style;
    window->style = value;
    RunOnWindowThread(window, [window, value] { ApplyStyle(window, value); });
    return previous;
}

void* GetWindowUserData(WindowHandle window)
{
    // Null can mean a dead handle as well as a window with no data attached.
    return IsLive(window) ? window->userData : nullptr;
}

void SetWindowUserData(WindowHandle window, void* data)
{
    if (!IsLive(window))
        return;
    window->userData = data;
    // The procedure answers the minimum-size question only once it is attached.
    if (data != nullptr)
        RunOnWindowThread(window, [window] { ApplyMinimumSize(window); });
}

bool GetWindowRect(WindowHandle window, Rect& rect)
{
    if (!IsLive(window))
        return false;
    RunOnWindowThread(window,
                      [window, &rect]
                      {
                          int x = 0, y = 0, w = 0, h = 0;
                          FramePosition(window, x, y);
                          SDL_GetWindowSize(window->sdl, &w, &h);
                          rect = Rect{x, y, x + w, y + h};
                      });
    return true;
}

bool IsZoomed(WindowHandle window)
{
    if (!IsLive(window))
        return false;
    bool zoomed = false;
    RunOnWindowThread(window, [window, &zoomed]
                      { zoomed = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0; });
    return zoomed;
}

Rect GetMonitorRect(WindowHandle window)
{
    Rect rect;
    if (!IsLive(window))
        return rect;
    RunOnWindowThread(window,
                      [window, &rect]
                      {
                          // A negative index means SDL could not tell the display, and display 0
                          // is used. If the bounds query fails too, the rectangle keeps its
                          // initial value.
                          int display = SDL_GetWindowDisplayIndex(window->sdl);
                          SDL_Rect bounds{0, 0, 0, 0};
                          if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0)
                              rect = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
                      });
    return rect;
}

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags)
{
    if (!IsLive(window))
        return false;
    RunOnWindowThread(window,
                      [=]
                      {
                          NoteOwnChange(window);
                          if ((flags & Pos::NoSize) == 0)
                              SDL_SetWindowSize(window->sdl, width, height);
                          if ((flags & Pos::NoMove) == 0)
                              MoveFrame(window, x, y);
                      });
    return true;
}

bool ShowWindow(WindowHandle window, int command)
{
    if (!IsLive(window))
        return false;
    // The style's visible bit follows, as the style query reports it; a minimised window stays visible.
    if (command == Show::Hide)
        window->style &= ~Style::Visible;
    else
        window->style |= Style::Visible;
    RunOnWindowThread(window,
                      [window, command]
                      {
                          // Hide and Minimize return early and so send no size message; the other
                          // commands go on to the one below.
                          switch (command)
                          {
                          case Show::Hide:
                              SDL_HideWindow(window->sdl);
                              return;
                          case Show::Minimize:
                              MinimizeOnWindowThread(window);
                              return;
                          case Show::Maximize:
                              SDL_MaximizeWindow(window->sdl);
                              break;
                          case Show::Restore:
                              SDL_RestoreWindow(window->sdl);
                              break;
                          // Any command not listed simply shows the window.
                          default:
                              SDL_ShowWindow(window->sdl);
                              break;
                          }
                          // A shown window gets a size message, as Windows sends one.
                          int w = 0, h = 0;
                          // The drawable size is in pixels and can exceed the window size on a
                          // high-DPI display: 800 by 600 at double scale reports 1600 by 1200.
                          SDL_GL_GetDrawableSize(window->sdl, &w, &h);
                          SendMessage(window, Msg::Size, 0, PackSize(w, h));
                      });
    return true;
}

bool UpdateWindow(WindowHandle window)
{
    // Requests no repaint; the result only tells whether the handle is live.
    return IsLive(window);
}

bool SetForegroundWindow(WindowHandle window)
{
    if (!IsLive(window))
        return false;
    RunOnWindowThread(window, [window] { SDL_RaiseWindow(window->sdl); });
    return true;
}

bool BringWindowToTop(WindowHandle window)
{
    return SetForegroundWindow(window);
}

bool CloseWindow(WindowHandle window)
{
    if (!IsLive(window))
        return false;
    // As with the Windows function of this name, the window is minimised, not destroyed, and its
    // handle stays live.
    MinimizeOnWindowThread(window);
    return true;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (!IsLive(window))
        return 0;
    switch (message)
    {
    case Msg::SysCommand:
        // Windows keeps the low four bits of the command for itself, so they are masked off:
        // 0xF063 is handled as 0xF060.
        switch (static_cast<uint32_t>(wParam) & 0xFFF0)
        {
        case SysCmd::Minimize:
            // Minimising sends the size message of an empty client area first.
            SendMessage(window, Msg::Size, 1, 0);
            MinimizeOnWindowThread(window);
            return 0;
        case SysCmd::Maximize:
            RunOnWindowThread(window, [window] { SDL_MaximizeWindow(window->sdl); });
            return 0;
        case SysCmd::Restore:
            RunOnWindowThread(window, [window] { SDL_RestoreWindow(window->sdl); });
            return 0;
        case SysCmd::Close:
            // Closing is only a request to the procedure. If it passes the message back here, the
            // default branch does nothing and the window stays.
            SendMessage(window, Msg::Close, 0, 0);
            return 0;
        default:
            return 0;
        }
    case Msg::DropFiles:
        // Nobody took the drop.
        DragFinish(DropFromWParam(wParam));
        return 0;
    // Key code 0x73 is F4, and bit 29 of lParam is set while Alt is held. The command goes through
    // the window's procedure, which can handle it before this default does.
    case Msg::SysKeyDown:
        // Alt+F4 becomes the close command.
        if (wParam == 0x73 && (lParam & (1 << 29)) != 0)
            SendMessage(window, Msg::SysCommand, SysCmd::Close, 0);
        return 0;
    default:
        return 0;
    }
}

void* GetSdlWindow(WindowHandle window)
{
    return IsLive(window) ? window->sdl : nullptr;
}
} // namespace Platform
