/*
 * Frees a dropped file's path and nulls the pointer, so a second call on the same event does
 * nothing.
 */
#include "Input/InputEvent.h"

namespace Input
{
void DeletePath(InputEvent& event)
{
    if (event.type == FileDropped && event.path != nullptr)
    {
        delete event.path;
        event.path = nullptr;
    }
}
} // namespace Input
