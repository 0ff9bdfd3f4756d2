/*
 * Turns one SDL window event into at most one Win32-encoded message appended to the caller's list;
 * close, size and focus changes are mapped, and other events add nothing.
 */
#include "Platform/WindowEvents.h"

#include "Platform/Messages.h"

namespace Platform
{
namespace
{
LParam PackWords(int low, int high)
{
    // The masks cut each half to 16 bits, so a negative low value cannot overwrite the high word;
    // 640 by 480 packs to 0x01E00280.
    return static_cast<LParam>((static_cast<uint32_t>(high) & 0xFFFF) << 16 | (static_cast<uint32_t>(low) & 0xFFFF));
}
} // namespace

void TranslateWindowEvent(WindowHandle window, const SDL_Event& event, std::vector<Message>& out)
{
    if (event.type != SDL_WINDOWEVENT)
        return;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Message{window, Msg::Close, 0, 0});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back(Message{window, Msg::Size, 0, PackWords(event.window.data1, event.window.data2)});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The other window of an activation is always null here.
        out.push_back(Message{window, Msg::Activate, 1, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(Message{window, Msg::Activate, kWaInactive, 0});
        break;
    default:
        break;
    }
}
} // namespace Platform
