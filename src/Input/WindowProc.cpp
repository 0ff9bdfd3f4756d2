#include "Input/WindowProc.h"

#include "Input/EventQueue.h"
#include "Platform/Messages.h"

namespace Input
{
namespace
{
int32_t LowWord(uint64_t value)
{
    return static_cast<int32_t>(value & 0xFFFF);
}

int32_t HighWord(uint64_t value)
{
    return static_cast<int32_t>((value >> 16) & 0xFFFF);
}

int32_t SignedLowWord(uint64_t value)
{
    return static_cast<int16_t>(value & 0xFFFF);
}

int32_t SignedHighWord(uint64_t value)
{
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}

void SetMousePosition(InputEvent& event, Platform::LParam lParam)
{
    event.a = SignedLowWord(static_cast<uint64_t>(lParam));
    event.b = SignedHighWord(static_cast<uint64_t>(lParam));
}
} // namespace

void TranslateVirtualKey(InputEvent& event, Platform::WParam wParam, Platform::LParam lParam)
{
    bool extended = (lParam & (1 << 24)) != 0;
    int32_t key = static_cast<int32_t>(wParam);
    switch (key)
    {
    case 0x10:
        key = extended ? 0xA1 : 0xA0;
        break;
    case 0x11:
        key = extended ? 0xA3 : 0xA2;
        break;
    case 0x12:
        key = extended ? 0xA5 : 0xA4;
        break;
    default:
        break;
    }
    event.key = key;
}

Platform::LResult WindowProc(Platform::WindowHandle window, uint32_t message, Platform::WParam wParam,
                             Platform::LParam lParam)
{
    using namespace Platform;
    auto* queue = static_cast<EventQueue*>(GetWindowUserData(window));
    if (queue == nullptr)
        return DefWindowProc(window, message, wParam, lParam);

    InputEvent event;
    LResult result = 0;
    switch (message)
    {
    case Msg::Activate:
        if (lParam != 0 && reinterpret_cast<WindowHandle>(lParam) != window)
            return DefWindowProc(window, message, wParam, lParam);
        // A window activated while this bit of the minimised-state word is set is restored first.
        if (LowWord(wParam) != kWaInactive && (wParam & (1u << 21)) != 0)
            SendMessage(window, Msg::SysCommand, SysCmd::Restore, 0);
        event.type = Activate;
        event.flag = LowWord(wParam) != static_cast<int32_t>(kWaInactive);
        break;
    case Msg::Size:
        event.type = SizeChanged;
        event.a = LowWord(static_cast<uint64_t>(lParam));
        event.b = HighWord(static_cast<uint64_t>(lParam));
        break;
    case Msg::Close:
        event.type = Close;
        break;
    case Msg::Quit:
        event.type = Quit;
        break;
    case Msg::GetMinMaxInfo:
    {
        auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
        if (info != nullptr)
            info->minTrackSize = Point{640, 480};
        return 0;
    }
    case Msg::KeyDown:
        if ((lParam & (1 << 30)) != 0)
            return DefWindowProc(window, message, wParam, lParam);
        event.type = KeyDown;
        TranslateVirtualKey(event, wParam, lParam);
        break;
    case Msg::KeyUp:
        event.type = KeyUp;
        TranslateVirtualKey(event, wParam, lParam);
        break;
    case Msg::Char:
        event.type = Char;
        event.character = static_cast<uint32_t>(wParam & 0xFFFFFFFFu);
        break;
    case Msg::SysKeyDown:
        if ((lParam & 0x60000000) != 0x20000000)
            return DefWindowProc(window, message, wParam, lParam);
        event.type = KeyDown;
        TranslateVirtualKey(event, wParam, lParam);
        result = DefWindowProc(window, message, wParam, lParam);
        break;
    case Msg::SysKeyUp:
        if ((lParam & (1 << 29)) == 0)
            return DefWindowProc(window, message, wParam, lParam);
        event.type = KeyUp;
        TranslateVirtualKey(event, wParam, lParam);
        result = DefWindowProc(window, message, wParam, lParam);
        break;
    case Msg::SysCommand:
        result = DefWindowProc(window, message, wParam, lParam);
        if ((wParam & 0xFFF0) != SysCmd::Minimize)
            return result;
        event.type = Minimize;
        break;
    case Msg::MouseMove:
        event.type = MouseMove;
        SetMousePosition(event, lParam);
        break;
    case Msg::LButtonDown:
    case Msg::RButtonDown:
    case Msg::MButtonDown:
        event.type = MouseDown;
        SetMousePosition(event, lParam);
        event.extra1 = message == Msg::LButtonDown ? 1 : message == Msg::RButtonDown ? 2 : 3;
        break;
    case Msg::LButtonUp:
    case Msg::RButtonUp:
    case Msg::MButtonUp:
        event.type = MouseUp;
        SetMousePosition(event, lParam);
        event.extra1 = message == Msg::LButtonUp ? 1 : message == Msg::RButtonUp ? 2 : 3;
        break;
    case Msg::MouseWheel:
        event.type = MouseWheel;
        event.flag = SignedHighWord(wParam) > 0;
        break;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
    queue->Push(event);
    return result;
}
} // namespace Input
