#pragma once

#include <cstdint>
#include <iterator>
#include <string>

namespace Input
{
enum EventType : int32_t
{
    Quit = 0,
    Activate = 1,
    Minimize = 2,
    Close = 3,
    SizeChanged = 4,
    KeyDown = 5,
    KeyUp = 6,
    Char = 7,
    MouseMove = 8,
    MouseDown = 9,
    MouseUp = 10,
    MouseWheel = 11,
    FileDropped = 12,
    None = 13
};

// The event names, by number; number 13 has the empty name.
inline constexpr const char* EventNames[] = {
    "Quit", "Activate",  "Minimize",  "Close",   "SizeChanged", "KeyDown",     "KeyUp",
    "Char", "MouseMove", "MouseDown", "MouseUp", "MouseWheel",  "FileDropped", ""};
static_assert(std::size(EventNames) == None + 1, "one name per event type and the empty one");

// One input event. The payload is read according to the type; a FileDropped event owns its path,
// which the code that disposes of the event for good deletes.
struct InputEvent
{
    EventType type = None;
    union
    {
        bool flag;
        int32_t a; // also the key (signed) and the character (unsigned)
        int32_t key;
        uint32_t character;
        std::string* path;
        uint64_t payload = 0;
    };
    int32_t b = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
};

// Deletes the path of a FileDropped event that has one, for the code that disposes of it for good.
void DeletePath(InputEvent& event);
} // namespace Input
