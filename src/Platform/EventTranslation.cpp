/*
 * Turns one SDL event into window messages appended to `out`. TranslateWindowEvent chooses by
 * event type and passes window events on to TranslateWindowState; events without a case add
 * nothing. Dropped files span several events: they are gathered on the window from the begin event
 * on, and the output list is handed over only at the complete event.
 */
#include "Platform/EventTranslation.h"

#include "Platform/InputMessages.h"
#include "Platform/NativeWindow.h"
#include "Platform/WindowConstants.h"

namespace Platform
{
namespace
{
void TranslateWindowState(WindowHandle window, const SDL_WindowEvent& event, std::vector<Message>& out)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Message{window, Msg::Close, 0, 0});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // data1 and data2 are the new width and height, packed into one parameter.
        out.push_back(Message{window, Msg::Size, 0, PackPoint(event.data1, event.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        MakeMinimizedMessages(window, out);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    {
        // Windows reports the client size again when a window comes back from the minimised state;
        // SDL does not when the size is unchanged.
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window->sdl, &width, &height);
        out.push_back(Message{window, Msg::Size, 0, PackPoint(width, height)});
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        MakeFocusMessages(window, true, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        MakeFocusMessages(window, false, out);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        // Adds no message; the call gets the window alone.
        RetakeFocusAfterOwnChange(window);
        break;
    default:
        break;
    }
}
} // namespace

void TranslateWindowEvent(WindowHandle window, const SDL_Event& event, std::vector<Message>& out)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        TranslateWindowState(window, event.window, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Presses and releases share this path and are told apart by the flag. The scancode names
        // the physical key, whatever the keyboard layout.
        MakeKeyMessages(window, event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                        (event.key.keysym.mod & KMOD_ALT) != 0, out);
        break;
    case SDL_TEXTINPUT:
        // SDL reports typed text as UTF-8 in an event of its own, apart from the key presses.
        MakeTextMessages(window, event.text.text, out);
        break;
    case SDL_MOUSEMOTION:
        MakeMouseMoveMessage(window, event.motion.x, event.motion.y, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        MakeMouseButtonMessage(window, event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                               event.button.y, out);
        break;
    case SDL_MOUSEWHEEL:
    {
        // A flipped wheel reports the opposite sign, so -1 becomes 1 notch here.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        int x = 0, y = 0;
        // The wheel message gets a screen position, built from the window's position and the last
        // mouse position: a window at (100, 50) with the mouse at (20, 30) gives (120, 80).
        SDL_GetWindowPosition(window->sdl, &x, &y);
        MakeWheelMessage(window, notches, Point{x + window->lastMouse.x, y + window->lastMouse.y}, out);
        break;
    }
    case SDL_DROPBEGIN:
        BeginDrop(window);
        break;
    case SDL_DROPFILE:
        // SDL's drop events carry no position: the drop point is the last mouse position.
        AddDropFile(window, event.drop.file);
        break;
    case SDL_DROPCOMPLETE:
        CompleteDrop(window, out);
        break;
    default:
        break;
    }
}
} // namespace Platform
