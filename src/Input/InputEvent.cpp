/*
 * Names the event types by number and frees the path that a dropped file brings.
 */
#include "Input/InputEvent.h"

namespace Input
{
const char* const EventNames[14] = {"Quit",    "Activate",   "Minimize",    "Close",     "SizeChanged",
                                    "KeyDown", "KeyUp",      "Char",        "MouseMove", "MouseDown",
                                    "MouseUp", "MouseWheel", "FileDropped", ""};

void DeletePath(InputEvent& event)
{
    if (event.type == FileDropped && event.path != nullptr)
    {
        delete event.path;
        // A second call on this event then does nothing; copies still hold the old pointer.
        event.path = nullptr;
    }
}
} // namespace Input
