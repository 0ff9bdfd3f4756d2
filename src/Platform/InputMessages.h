#pragma once

#include "Platform/Window.h"

#include <cstdint>
#include <vector>

// The Win32-encoded messages that the window layer makes from keyboard, text, mouse, minimise and
// drop input. The event translation calls these with SDL's data; they take plain values.
namespace Platform
{
// Bits of a key message's LParam.
constexpr LParam kKeyExtended = LParam(1) << 24;
constexpr LParam kKeyAltHeld = LParam(1) << 29;
constexpr LParam kKeyPrevious = LParam(1) << 30; // the key was down before: a repeat, or a release
constexpr LParam kKeyReleased = LParam(1) << 31;

// The virtual-key code of a key position numbered as a USB HID usage (SDL's scancode numbering);
// 0 for a key without one.
uint32_t VirtualKeyFromScancode(int scancode);
// A key press or release: the key message (the system-key message while Alt is held, and for F10),
// and on a press without Alt the character message of backspace, tab, return and escape.
void MakeKeyMessages(WindowHandle window, int scancode, bool down, bool repeat, bool altHeld,
                     std::vector<Message>& out);
// One character message per UTF-16 code unit of the UTF-8 text, the system-character message while
// Alt is held; nothing for malformed text.
void MakeTextMessages(WindowHandle window, const char* text, std::vector<Message>& out);
// Client coordinates as the low and high words.
LParam PackPoint(int x, int y);
// Also remembers the position as the window's last mouse position.
void MakeMouseMoveMessage(WindowHandle window, int x, int y, std::vector<Message>& out);
// SDL's button numbers: 1 left, 2 middle, 3 right; other buttons make no message.
void MakeMouseButtonMessage(WindowHandle window, int button, bool down, int x, int y,
                            std::vector<Message>& out);
// `notches` away from the user are positive; 120 per notch in the high word of WParam, nothing for 0.
void MakeWheelMessage(WindowHandle window, int notches, Point screen, std::vector<Message>& out);
// The window was minimised: the minimise system command, unless the layer minimised it itself or
// changes its style or place.
void MakeMinimizedMessages(WindowHandle window, std::vector<Message>& out);
// Notes that the layer itself is about to change the window's style, size or place (on the window's
// thread): the focus and minimise notices that follow for a while are its doing, not the user's.
void NoteOwnChange(WindowHandle window);
// The window gained or lost the focus: the activation message, unless the loss follows the layer's own
// change (then the focus is taken back, and the gain that ends the loss is kept back too).
void MakeFocusMessages(WindowHandle window, bool gained, std::vector<Message>& out);
// The window was shown or exposed again: a focus kept back after the layer's own change is taken back.
void RetakeFocusAfterOwnChange(WindowHandle window);
// The files of one drop arrive between BeginDrop and CompleteDrop, which makes the drop-files message
// with a drop handle at the last mouse position; nothing when the window does not accept files.
void BeginDrop(WindowHandle window);
void AddDropFile(WindowHandle window, const char* path);
void CompleteDrop(WindowHandle window, std::vector<Message>& out);
} // namespace Platform
