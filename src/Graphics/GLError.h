#pragma once

#include <cstdint>

namespace Graphics
{
// Takes one pending OpenGL error and logs it with the caller's file and line; logs nothing without one.
void CheckGLError(const char* file, int32_t line);
// The name of an OpenGL error code, "Unknown Error" for codes outside the list.
const char* GLErrorString(int32_t code);
} // namespace Graphics

// The check with the calling file and line.
#define CHECK_GL_ERROR() ::Graphics::CheckGLError(__FILE__, __LINE__)
