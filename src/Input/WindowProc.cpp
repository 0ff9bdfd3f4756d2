/*
 * Translates window messages into InputEvents and pushes them on the queue held in the window's
 * user data. WindowProc fills one event per message and ends in a single push; messages it has no
 * event for return early, mostly through the default procedure. A file drop is the exception:
 * MakeDropEvents pushes the earlier files itself and leaves the last for the common push.
 * SendMessage and default processing can re-enter WindowProc, so events from nested calls are
 * queued ahead of the outer one.
 */
#include "Input/WindowProc.h"

#include "FileSystem/FileSystem.h"
#include "FileSystem/TextConversion.h"
#include "Input/EventQueue.h"
#include "Platform/DropFiles.h"
#include "Platform/WindowConstants.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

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

// Sign-extends the word, since client coordinates can be negative: 0xFFF6 gives -10 here and 65526
// from LowWord.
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
// The base of dropped files' relative paths: the working directory at the first drop of the process.
const std::string& DropBaseDirectory()
{
    static std::once_flag once;
    static std::string base;
    std::call_once(once, [] { base = FileSystem::GetCurrentDirectory(); });
    return base;
}

// The dropped file's path relative to the base with '/' separators; null when the path is not text.
std::string* DroppedPath(Platform::DropHandle drop, uint32_t index)
{
    uint32_t length = Platform::DragQueryFile(drop, index, nullptr, 0);
    if (length == 0)
        return nullptr;
    // The reported length leaves out the terminator, so the buffer and the second query take one
    // more.
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1, L'\0');
    Platform::DragQueryFile(drop, index, wide.data(), length + 1);
    std::string narrow;
    if (!TryToNarrowString(wide.data(), narrow))
        return nullptr;

    // Lexical, as the shell's relative-path call is; a path with no relation to the base (another
    // root, or no readable base) stays absolute.
    std::filesystem::path relative = std::filesystem::path(narrow).lexically_normal().lexically_relative(
        std::filesystem::path(DropBaseDirectory()).lexically_normal());
    // With base C:\game, C:\game\data\a.lua becomes data\a.lua and C:\other\b.lua becomes
    // ..\other\b.lua.
    std::string text = relative.empty() ? narrow : relative.string();
    if (text.size() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\'))
        text.erase(0, 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    // Ownership of this string goes to the caller, which stores the pointer in the event.
    return new std::string(std::move(text));
}

// Pushes a FileDropped event for every file of the drop but the last, which is left in `event` for
// the procedure's own push (with a null path when the drop names no file), and releases the drop.
void MakeDropEvents(EventQueue& queue, Platform::DropHandle drop, InputEvent& event)
{
    uint32_t count = Platform::DragQueryFile(drop, Platform::kDragQueryCount, nullptr, 0);
    Platform::Point point;
    Platform::DragQueryPoint(drop, point);
    // The first drop fixes the base, whether or not it names a file.
    DropBaseDirectory();
    event.type = FileDropped;
    event.path = nullptr;
    event.extra1 = point.x;
    event.extra2 = point.y;
    // Each round after the first pushes the previous file's event and then loads the next path.
    // With three files, paths 0 and 1 are pushed here and path 2 stays in the event. A path that
    // cannot be read gives null and its event is still queued.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            queue.Push(event);
        event.path = DroppedPath(drop, i);
    }
    // Frees the drop's memory, so it must follow the last query on the handle.
    Platform::DragFinish(drop);
}
} // namespace

// Key messages carry one code for both sides of a modifier, and bit 24 marks an extended key:
// Control (0x11) becomes 0xA3 with the bit set and 0xA2 without. Other codes pass through
// unchanged.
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
    // Messages that arrive before the user data is set, as during window creation, get default
    // handling.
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
        // Bit 30 says the key was already down, so auto-repeat is dropped and a held key gives one
        // KeyDown.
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
        // Requires bit 29 (Alt held) set and bit 30 (already down) clear.
        if ((lParam & 0x60000000) != 0x20000000)
            return DefWindowProc(window, message, wParam, lParam);
        event.type = KeyDown;
        TranslateVirtualKey(event, wParam, lParam);
        // System keys still get default handling, which keeps shortcuts such as Alt+F4 working;
        // whatever it queues precedes this KeyDown.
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
        // The low four bits of the command are used by the system and must be masked off before
        // comparing.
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
        // Only the direction is kept: a high word of 120 gives true, 0xFF88 (-120) gives false.
        event.flag = SignedHighWord(wParam) > 0;
        break;
    case Msg::DropFiles:
        MakeDropEvents(*queue, DropFromWParam(wParam), event);
        break;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
    queue->Push(event);
    return result;
}
} // namespace Input
