#include "Support/TestWindow.h"

#include "Core/Window.h"

namespace TestSupport
{
Window& SharedWindow()
{
    // Never destroyed: SDL's video outlives the tests.
    static Window* window = new Window(Window::Create(1366, 768, false));
    return *window;
}
} // namespace TestSupport
