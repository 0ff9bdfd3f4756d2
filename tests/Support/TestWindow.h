#pragma once

class Window;

namespace TestSupport
{
// One hidden game window per test process (SDL's offscreen driver), windowed, 1366 by 768.
Window& SharedWindow();
} // namespace TestSupport
