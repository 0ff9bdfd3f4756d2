/*
 * Holds the table of OpenGL function pointers and fills it by name from the current context.
 * LoadGLFunctions passes each pointer with its name to Fetch, which stores the address or hands
 * the name and the platform's error code to FatalMissingGLFunction. The context must be current
 * before the load, and the load must come before the first call through a pointer.
 */
#include "Graphics/GLFunctions.h"

#include "Debug/Logger.h"
#include "Platform/GLContext.h"

#include <string>

namespace Graphics
{
// Null until LoadGLFunctions has run. Inside namespace Graphics these names hide global functions
// of the same name, so unqualified calls there go through the pointers.
PFNGLCREATESHADERPROC glCreateShader = nullptr;
PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
PFNGLGETSHADERIVPROC glGetShaderiv = nullptr;
PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog = nullptr;
PFNGLDELETESHADERPROC glDeleteShader = nullptr;
PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
PFNGLATTACHSHADERPROC glAttachShader = nullptr;
PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray = nullptr;
PFNGLGENBUFFERSPROC glGenBuffers = nullptr;
PFNGLBINDBUFFERPROC glBindBuffer = nullptr;
PFNGLBUFFERDATAPROC glBufferData = nullptr;
PFNGLUNIFORM4FPROC glUniform4f = nullptr;
PFNGLUNIFORM1IPROC glUniform1i = nullptr;
PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation = nullptr;
PFNGLGETPROGRAMIVPROC glGetProgramiv = nullptr;
PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog = nullptr;
PFNGLBINDFRAGDATALOCATIONPROC glBindFragDataLocation = nullptr;
PFNGLBLENDEQUATIONPROC glBlendEquation = nullptr;
PFNGLFENCESYNCPROC glFenceSync = nullptr;
PFNGLCLIENTWAITSYNCPROC glClientWaitSync = nullptr;
PFNGLDELETESYNCPROC glDeleteSync = nullptr;
SwapIntervalProc wglSwapIntervalEXT = nullptr;
PFNGLDELETEBUFFERSPROC glDeleteBuffers = nullptr;

namespace
{
// F is deduced from the pointer, so the cast below follows the declared type. Nothing compares the
// name with the variable: a wrong pairing would compile and call the wrong function.
template <class F> void Fetch(F& pointer, const char* name)
{
    void* address = Platform::GetGLProcAddress(name);
    // The error code is read straight after the failed lookup, before another platform call can
    // replace it.
    if (address == nullptr)
        FatalMissingGLFunction(name, Platform::GetLastContextError());
    pointer = reinterpret_cast<F>(address);
}
} // namespace

// A new entry point needs its extern declaration, its definition above and a Fetch line here.
// Running this again overwrites the whole table, as Initialize does for each context it creates.
void LoadGLFunctions()
{
    Debug::LogMessage("Graphics", Debug::Level::Debug, "Started GL function Grab");
    Fetch(glCreateShader, "glCreateShader");
    Fetch(glShaderSource, "glShaderSource");
    Fetch(glCompileShader, "glCompileShader");
    Fetch(glGetShaderiv, "glGetShaderiv");
    Fetch(glGetShaderInfoLog, "glGetShaderInfoLog");
    Fetch(glDeleteShader, "glDeleteShader");
    Fetch(glCreateProgram, "glCreateProgram");
    Fetch(glAttachShader, "glAttachShader");
    Fetch(glLinkProgram, "glLinkProgram");
    Fetch(glUseProgram, "glUseProgram");
    Fetch(glGetAttribLocation, "glGetAttribLocation");
    Fetch(glVertexAttribPointer, "glVertexAttribPointer");
    Fetch(glEnableVertexAttribArray, "glEnableVertexAttribArray");
    Fetch(glDisableVertexAttribArray, "glDisableVertexAttribArray");
    Fetch(glGenBuffers, "glGenBuffers");
    Fetch(glBindBuffer, "glBindBuffer");
    Fetch(glBufferData, "glBufferData");
    Fetch(glUniform4f, "glUniform4f");
    Fetch(glUniform1i, "glUniform1i");
    Fetch(glGetUniformLocation, "glGetUniformLocation");
    Fetch(glGetProgramiv, "glGetProgramiv");
    Fetch(glGetProgramInfoLog, "glGetProgramInfoLog");
    Fetch(glBindFragDataLocation, "glBindFragDataLocation");
    Fetch(glBlendEquation, "glBlendEquation");
    Fetch(glFenceSync, "glFenceSync");
    Fetch(glClientWaitSync, "glClientWaitSync");
    Fetch(glDeleteSync, "glDeleteSync");
    // The swap interval comes from an extension, yet it is required like the rest: SetVSync calls
    // it without a null check.
    Fetch(wglSwapIntervalEXT, "wglSwapIntervalEXT");
    Fetch(glDeleteBuffers, "glDeleteBuffers");
    Debug::LogMessage("Graphics", Debug::Level::Debug, "Finished GL function Grab");
}

void FatalMissingGLFunction(const char* name, uint32_t errorCode)
{
    // The text is built here so that the message names the exact function that could not be found.
    std::string text =
        std::string("Failed to find address of ") + name + ". Error code: " + std::to_string(errorCode);
    Debug::FatalError("Graphics", text.c_str());
}
} // namespace Graphics
