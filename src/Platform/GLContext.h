#pragma once

#include "Platform/Window.h"

#include <cstdint>

// The OpenGL side of the window layer: the rendering context of a window, entry-point lookup, the swap
// interval and the buffer swap. The window itself is the device context.
namespace Platform
{
using GLContext = void*;

// The pixel format the current context was granted. Double buffering is not reported: SDL's offscreen
// driver draws into a single buffer.
struct GLPixelFormat
{
    int32_t colorBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
};

// Whether the window was created for OpenGL drawing; its pixel format was fixed then.
bool HasGLPixelFormat(WindowHandle window);
// A compatibility-profile context for the window, current on this thread; null on failure.
GLContext CreateGLContext(WindowHandle window);
// Makes the context current on this thread for the window; a null context releases the current one.
bool MakeGLContextCurrent(WindowHandle window, GLContext context);
void DeleteGLContext(GLContext context);
// Whether a context is current on this thread.
bool HasCurrentGLContext();
// The format of the context current on this thread.
GLPixelFormat GetGLPixelFormat();
// The address of an entry point of the current context; null (error code set) when the context lacks it.
void* GetGLProcAddress(const char* name);
// The error code of the last failed call of this layer on this thread.
uint32_t GetLastContextError();
// The swap interval of the current context: 1 waits for the vertical blank, 0 does not. False when the
// driver refuses.
int SwapIntervalEXT(int interval);
// Presents the back buffer of the window.
bool SwapGLBuffers(WindowHandle window);
} // namespace Platform
