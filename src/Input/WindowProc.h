#pragma once

#include "Input/InputEvent.h"
#include "Platform/Window.h"

namespace Input
{
// The window procedure: turns the window's messages into events of the inbound queue that the
// window's user data points at.
Platform::LResult WindowProc(Platform::WindowHandle window, uint32_t message, Platform::WParam wParam,
                             Platform::LParam lParam);
// Stores the key code of a key message, Shift, Control and Alt split into left and right.
void TranslateVirtualKey(InputEvent& event, Platform::WParam wParam, Platform::LParam lParam);
} // namespace Input
