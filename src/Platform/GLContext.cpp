#include "Platform/GLContext.h"

#include "Platform/SanitizerModules.h"

#include <SDL.h>

#include <cstring>

namespace Platform
{
namespace
{
// The codes a Windows caller would see: no such procedure, and a failed device call.
constexpr uint32_t kErrorProcNotFound = 127;
constexpr uint32_t kErrorDeviceFailure = 1;

thread_local uint32_t lastError = 0;

SDL_Window* SdlWindow(WindowHandle window)
{
    return static_cast<SDL_Window*>(GetSdlWindow(window));
}

// The program needs geometry shaders and the fixed-function state of a compatibility context. SDL's
// version attributes are the ones requested, so the context itself is asked.
bool ContextServesTheEngine()
{
    constexpr uint32_t kMajorVersion = 0x821B;
    constexpr uint32_t kMinorVersion = 0x821C;
    constexpr uint32_t kProfileMask = 0x9126;
    constexpr int32_t kCompatibilityBit = 0x2;
    using GetIntegerv = void (*)(uint32_t name, int32_t * value);
    auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (getIntegerv == nullptr || SDL_GL_GetCurrentContext() == nullptr)
        return false;
    int32_t major = 0, minor = 0, profile = 0;
    getIntegerv(kMajorVersion, &major);
    getIntegerv(kMinorVersion, &minor);
    if (major < 3 || (major == 3 && minor < 2))
        return false;
    getIntegerv(kProfileMask, &profile);
    return (profile & kCompatibilityBit) != 0;
}
} // namespace

bool HasGLPixelFormat(WindowHandle window)
{
    SDL_Window* sdl = SdlWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) != 0;
}

GLContext CreateGLContext(WindowHandle window)
{
    SDL_Window* sdl = SdlWindow(window);
    SDL_GLContext context = sdl != nullptr ? SDL_GL_CreateContext(sdl) : nullptr;
    KeepGraphicsModulesLoaded();
    if (context == nullptr)
        lastError = kErrorDeviceFailure;
    return context;
}

bool MakeGLContextCurrent(WindowHandle window, GLContext context)
{
    SDL_Window* sdl = SdlWindow(window);
    if (sdl == nullptr || SDL_GL_MakeCurrent(sdl, context) != 0)
    {
        lastError = kErrorDeviceFailure;
        return false;
    }
    return true;
}

void DeleteGLContext(GLContext context)
{
    if (context != nullptr)
        SDL_GL_DeleteContext(context);
}

bool HasCurrentGLContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

GLPixelFormat GetGLPixelFormat()
{
    GLPixelFormat format;
    int red = 0, green = 0, blue = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &format.depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &format.stencilBits);
    format.colorBits = red + green + blue;
    return format;
}

void* GetGLProcAddress(const char* name)
{
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<void*>(&SwapIntervalEXT);
    // GLX answers every name with an address, so a context too old for the engine's shaders (or a core
    // profile) counts as lacking its entry points.
    void* address = ContextServesTheEngine() ? SDL_GL_GetProcAddress(name) : nullptr;
    if (address == nullptr)
        lastError = kErrorProcNotFound;
    return address;
}

uint32_t GetLastContextError()
{
    return lastError;
}

int SwapIntervalEXT(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : 0;
}

bool SwapGLBuffers(WindowHandle window)
{
    SDL_Window* sdl = SdlWindow(window);
    if (sdl == nullptr)
        return false;
    SDL_GL_SwapWindow(sdl);
    return true;
}
} // namespace Platform
