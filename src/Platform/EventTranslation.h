#pragma once

#include "Platform/Window.h"

#include <SDL.h>

#include <vector>

namespace Platform
{
// Turns one SDL event of the window into the Win32-encoded messages it stands for.
void TranslateWindowEvent(WindowHandle window, const SDL_Event& event, std::vector<Message>& out);
} // namespace Platform
