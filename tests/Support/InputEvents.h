#pragma once

#include "Input/InputEvent.h"

#include <cstdint>
#include <string>

// Event records as the window procedure builds them.
namespace TestSupport::Events
{
inline Input::InputEvent Make(Input::EventType type, int32_t a = 0, int32_t b = 0, int32_t extra1 = 0)
{
    Input::InputEvent event;
    event.type = type;
    event.a = a;
    event.b = b;
    event.extra1 = extra1;
    return event;
}

inline Input::InputEvent Flag(Input::EventType type, bool flag)
{
    Input::InputEvent event;
    event.type = type;
    event.flag = flag;
    return event;
}

inline Input::InputEvent Activate(bool active)
{
    return Flag(Input::Activate, active);
}

inline Input::InputEvent Key(int32_t key)
{
    Input::InputEvent event;
    event.type = Input::KeyDown;
    event.key = key;
    return event;
}

inline Input::InputEvent Mouse(Input::EventType type, int32_t x, int32_t y, int32_t button)
{
    return Make(type, x, y, button);
}

// A dropped file; the event owns `path`.
inline Input::InputEvent Dropped(std::string* path, int32_t x = 0, int32_t y = 0)
{
    Input::InputEvent event;
    event.type = Input::FileDropped;
    event.path = path;
    event.extra1 = x;
    event.extra2 = y;
    return event;
}

// A dropped file whose path is a copy of `path`, or no path for null.
inline Input::InputEvent DroppedCopy(const char* path)
{
    return Dropped(path != nullptr ? new std::string(path) : nullptr);
}
} // namespace TestSupport::Events
