/*
 * Turns key, text, mouse, focus, minimise and drop input into Win32-style messages appended to the
 * caller's vector; delivering them is left to the caller. State that outlives one event sits in
 * the window record: key messages set the Alt flag that later text reads, and mouse events store
 * the position given to a finished drop. NoteOwnChange opens a 750 ms span in which focus losses
 * and minimise notices make no message. The record's fields are used without a lock, so calls
 * belong on the window's thread.
 */
#include "Platform/InputMessages.h"

#include "Platform/DropFiles.h"
#include "Platform/NativeWindow.h"
#include "Platform/Utf8.h"
#include "Platform/WindowConstants.h"

#include <SDL.h>

#include <algorithm>

namespace Platform
{
namespace
{
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkF10 = 0x79;
constexpr int kWheelDelta = 120;

struct KeyEntry
{
    uint32_t virtualKey;
    bool extended;
};

// Code 0 marks a key without a mapping, and MakeKeyMessages drops it. The extended flag separates
// keys that share a code: Return and keypad Enter both give 0x0D.
KeyEntry LookUpKey(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {static_cast<uint32_t>(0x41 + scancode - SDL_SCANCODE_A), false};
    // Scancodes put 0 after 9 while its code 0x30 comes before that of 1, so zero is left to the
    // switch, as is keypad zero.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {static_cast<uint32_t>(0x31 + scancode - SDL_SCANCODE_1), false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {static_cast<uint32_t>(0x70 + scancode - SDL_SCANCODE_F1), false};
    // A second run of scancodes, not adjacent to F12, though the key codes continue from F12's
    // 0x7B.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return {static_cast<uint32_t>(0x7C + scancode - SDL_SCANCODE_F13), false};
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return {static_cast<uint32_t>(0x61 + scancode - SDL_SCANCODE_KP_1), false};
    switch (scancode)
    {
    case SDL_SCANCODE_0:
        return {0x30, false};
    case SDL_SCANCODE_RETURN:
        return {kVkReturn, false};
    case SDL_SCANCODE_ESCAPE:
        return {kVkEscape, false};
    case SDL_SCANCODE_BACKSPACE:
        return {kVkBack, false};
    case SDL_SCANCODE_TAB:
        return {kVkTab, false};
    case SDL_SCANCODE_SPACE:
        return {0x20, false};
    case SDL_SCANCODE_MINUS:
        return {0xBD, false};
    case SDL_SCANCODE_EQUALS:
        return {0xBB, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return {0xDB, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return {0xDD, false};
    case SDL_SCANCODE_BACKSLASH:
        return {0xDC, false};
    case SDL_SCANCODE_NONUSHASH:
        return {0xDE, false};
    case SDL_SCANCODE_SEMICOLON:
        return {0xBA, false};
    case SDL_SCANCODE_APOSTROPHE:
        return {0xDE, false};
    case SDL_SCANCODE_GRAVE:
        return {0xC0, false};
    case SDL_SCANCODE_COMMA:
        return {0xBC, false};
    case SDL_SCANCODE_PERIOD:
        return {0xBE, false};
    case SDL_SCANCODE_SLASH:
        return {0xBF, false};
    case SDL_SCANCODE_NONUSBACKSLASH:
        return {0xE2, false};
    case SDL_SCANCODE_CAPSLOCK:
        return {0x14, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return {0x2C, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return {0x91, false};
    case SDL_SCANCODE_PAUSE:
        return {0x13, false};
    case SDL_SCANCODE_INSERT:
        return {0x2D, true};
    case SDL_SCANCODE_HOME:
        return {0x24, true};
    case SDL_SCANCODE_PAGEUP:
        return {0x21, true};
    case SDL_SCANCODE_DELETE:
        return {0x2E, true};
    case SDL_SCANCODE_END:
        return {0x23, true};
    case SDL_SCANCODE_PAGEDOWN:
        return {0x22, true};
    case SDL_SCANCODE_RIGHT:
        return {0x27, true};
    case SDL_SCANCODE_LEFT:
        return {0x25, true};
    case SDL_SCANCODE_DOWN:
        return {0x28, true};
    case SDL_SCANCODE_UP:
        return {0x26, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return {0x90, true};
    case SDL_SCANCODE_KP_DIVIDE:
        return {0x6F, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return {0x6A, false};
    case SDL_SCANCODE_KP_MINUS:
        return {0x6D, false};
    case SDL_SCANCODE_KP_PLUS:
        return {0x6B, false};
    case SDL_SCANCODE_KP_ENTER:
        return {kVkReturn, true};
    case SDL_SCANCODE_KP_0:
        return {0x60, false};
    case SDL_SCANCODE_KP_PERIOD:
        return {0x6E, false};
    case SDL_SCANCODE_APPLICATION:
        return {0x5D, true};
    case SDL_SCANCODE_LCTRL:
        return {0x11, false};
    case SDL_SCANCODE_LSHIFT:
        return {0x10, false};
    case SDL_SCANCODE_LALT:
        return {kVkMenu, false};
    case SDL_SCANCODE_LGUI:
        return {0x5B, true};
    case SDL_SCANCODE_RCTRL:
        return {0x11, true};
    case SDL_SCANCODE_RSHIFT:
        return {0x10, true}; // so that the procedure tells it apart as 0xA1
    case SDL_SCANCODE_RALT:
        return {kVkMenu, true};
    case SDL_SCANCODE_RGUI:
        return {0x5C, true};
    default:
        return {0, false};
    }
}

// SDL's text input does not deliver these keys, so their characters are made from the key press; 0
// means no character.
uint32_t ControlCharacter(uint32_t virtualKey)
{
    switch (virtualKey)
    {
    case kVkBack:
        return 8;
    case kVkTab:
        return 9;
    case kVkReturn:
        return 13;
    case kVkEscape:
        return 27;
    default:
        return 0;
    }
}
} // namespace

uint32_t VirtualKeyFromScancode(int scancode)
{
    return LookUpKey(scancode).virtualKey;
}

void MakeKeyMessages(WindowHandle window, int scancode, bool down, bool repeat, bool altHeld,
                     std::vector<Message>& out)
{
    KeyEntry key = LookUpKey(scancode);
    if (key.virtualKey == 0)
        return;
    // The Alt key counts as held in its own messages, its release included.
    bool alt = altHeld || key.virtualKey == kVkMenu;
    // For Alt itself the new state is stored, so its release clears the flag even though the
    // release message still carries the Alt bit.
    window->altHeld = key.virtualKey == kVkMenu ? down : altHeld;
    LParam lParam = 1; // repeat count
    if (key.extended)
        lParam |= kKeyExtended;
    if (alt)
        lParam |= kKeyAltHeld;
    // Releasing the right arrow without Alt gives count 1, extended, previous and released bits:
    // 0xC1000001.
    if (!down || repeat)
        lParam |= kKeyPrevious;
    if (!down)
        lParam |= kKeyReleased;
    bool system = alt || key.virtualKey == kVkF10;
    uint32_t message =
        down ? (system ? Msg::SysKeyDown : Msg::KeyDown) : (system ? Msg::SysKeyUp : Msg::KeyUp);
    out.push_back(Message{window, message, key.virtualKey, lParam});
    uint32_t character = ControlCharacter(key.virtualKey);
    // Auto-repeated presses make the character again, after the key message and with the same
    // LParam.
    if (down && !alt && character != 0)
        out.push_back(Message{window, Msg::Char, character, lParam});
}

void MakeTextMessages(WindowHandle window, const char* text, std::vector<Message>& out)
{
    if (text == nullptr)
        return;
    std::u32string codePoints;
    if (!DecodeUtf8(text, codePoints))
        return;
    std::u16string units;
    for (char32_t codePoint : codePoints)
        AppendUtf16(codePoint, units);
    // With Alt held a character is a system character, which the procedure leaves alone.
    uint32_t message = window->altHeld ? Msg::SysChar : Msg::Char;
    // A code point above U+FFFF makes two messages in surrogate order: U+1F600 gives 0xD83D, then
    // 0xDE00.
    for (char16_t unit : units)
        out.push_back(Message{window, message, static_cast<WParam>(unit), 1});
}

// The masks keep a negative x out of the high word: (-5, 10) packs to 0x000AFFFB. A reader must
// sign-extend each word.
LParam PackPoint(int x, int y)
{
    return static_cast<LParam>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(x) & 0xFFFF));
}

void MakeMouseMoveMessage(WindowHandle window, int x, int y, std::vector<Message>& out)
{
    window->lastMouse = Point{x, y};
    out.push_back(Message{window, Msg::MouseMove, 0, PackPoint(x, y)});
}

void MakeMouseButtonMessage(WindowHandle window, int button, bool down, int x, int y,
                            std::vector<Message>& out)
{
    uint32_t message = 0;
    switch (button)
    {
    case 1:
        message = down ? Msg::LButtonDown : Msg::LButtonUp;
        break;
    case 2:
        message = down ? Msg::MButtonDown : Msg::MButtonUp;
        break;
    case 3:
        message = down ? Msg::RButtonDown : Msg::RButtonUp;
        break;
    // Leaves before the last mouse position is touched.
    default:
        return;
    }
    window->lastMouse = Point{x, y};
    out.push_back(Message{window, message, 0, PackPoint(x, y)});
}

void MakeWheelMessage(WindowHandle window, int notches, Point screen, std::vector<Message>& out)
{
    if (notches == 0)
        return;
    // The delta must fit a signed 16-bit word: 273 notches give 32760, while 274 would give 32880
    // and are held at 32767.
    int delta = std::clamp(notches * kWheelDelta, -32768, 32767);
    // Going through uint16_t stops the sign from spreading above the high word: one notch towards
    // the user is -120, 0xFF88, and so 0xFF880000.
    WParam wParam = static_cast<WParam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
    // Unlike the other mouse messages this carries a screen position, so it is not stored as the
    // last mouse position.
    out.push_back(Message{window, Msg::MouseWheel, wParam, PackPoint(screen.x, screen.y)});
}

namespace
{
constexpr uint32_t kOwnChangeMs = 750;

// A deadline of 0 means no change was noted. SDL_TICKS_PASSED compares by signed difference, so
// the span also holds across a wrap of the tick counter.
bool InOwnChange(WindowHandle window)
{
    return window->ownChangeUntil != 0 && !SDL_TICKS_PASSED(SDL_GetTicks(), window->ownChangeUntil);
}

// Only requests the focus and ignores the result; lossHidden stays set until a gain is reported.
void TakeFocusBack(WindowHandle window)
{
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowInputFocus(window->sdl);
}
} // namespace

void NoteOwnChange(WindowHandle window)
{
    // Only the first of several overlapping changes samples the focus, since it may already have
    // been lost by the second. Each one still extends the deadline.
    if (!InOwnChange(window))
        window->focusedBeforeChange = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
    window->ownChangeUntil = SDL_GetTicks() + kOwnChangeMs;
    // 0 is taken as the mark for no change, so a sum that wraps to exactly 0 becomes 1.
    if (window->ownChangeUntil == 0)
        window->ownChangeUntil = 1;
}

void MakeFocusMessages(WindowHandle window, bool gained, std::vector<Message>& out)
{
    if (gained)
    {
        // The procedure never heard of the loss, so the matching gain is swallowed too, even if it
        // comes after the span has ended.
        if (window->lossHidden)
        {
            window->lossHidden = false;
            return;
        }
        // The other window of an activation is always null here.
        out.push_back(Message{window, Msg::Activate, 1, 0});
        return;
    }
    if (InOwnChange(window))
    {
        // The loss is hidden even when the window was not focused before the change; only the
        // request for focus depends on that.
        window->lossHidden = true;
        if (window->focusedBeforeChange)
            TakeFocusBack(window);
        return;
    }
    window->lossHidden = false;
    out.push_back(Message{window, Msg::Activate, kWaInactive, 0});
}

void RetakeFocusAfterOwnChange(WindowHandle window)
{
    // Each call within the span asks again while the gain is outstanding; afterwards the focus is
    // left where it is.
    if (window->lossHidden && InOwnChange(window))
        TakeFocusBack(window);
}

void MakeMinimizedMessages(WindowHandle window, std::vector<Message>& out)
{
    if (InOwnChange(window))
        return;
    // The mark serves for one notice: it is cleared whether or not it was still in time, and a
    // late notice counts as the user's.
    if (window->ownMinimizeUntil != 0)
    {
        bool own = !SDL_TICKS_PASSED(SDL_GetTicks(), window->ownMinimizeUntil);
        window->ownMinimizeUntil = 0;
        if (own)
            return;
    }
    out.push_back(Message{window, Msg::SysCommand, SysCmd::Minimize, 0});
}

void BeginDrop(WindowHandle window)
{
    window->collectingDrop = true;
    window->dropFiles.clear();
}

void AddDropFile(WindowHandle window, const char* path)
{
    // A file that arrives without a begin starts a new collection, which also discards leftover
    // paths.
    if (!window->collectingDrop)
        BeginDrop(window);
    if (path != nullptr)
        window->dropFiles.emplace_back(path);
}

void CompleteDrop(WindowHandle window, std::vector<Message>& out)
{
    // The list is emptied before the checks, so a declined drop leaves nothing behind for the next
    // one.
    std::vector<std::string> files;
    files.swap(window->dropFiles);
    window->collectingDrop = false;
    // Files only make the message, as on Windows; a drop of text alone makes none.
    if ((window->exStyle & ExStyle::AcceptFiles) == 0 || files.empty())
        return;
    // The handle travels in WParam and must be finished by whoever takes the message;
    // NativeWindow's destructor finishes those still queued.
    DropHandle drop = CreateDrop(std::move(files), window->lastMouse);
    out.push_back(Message{window, Msg::DropFiles, DropToWParam(drop), 0});
}
} // namespace Platform
