/*
 * Turns a pending OpenGL error into a log line that holds its name, its number and the place of
 * the check.
 */
#include "Graphics/GLError.h"

#include "Debug/Logger.h"
#include "Graphics/GLFunctions.h"

#include <string>

namespace Graphics
{
void CheckGLError(const char* file, int32_t line)
{
    GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return;
    int32_t value = static_cast<int32_t>(code);
    // The number is written in decimal: 0x0502 gives "OpenGL error: Invalid Operation (1282)"
    // before the file and line.
    std::string text = std::string("OpenGL error: ") + GLErrorString(value) + " (" + std::to_string(value) +
                       ") File: " + file + " Line: " + std::to_string(line);
    Debug::LogError("Graphics", text.c_str());
}

const char* GLErrorString(int32_t code)
{
    // The results are string literals, so callers may keep them and must not free them.
    switch (code)
    {
    case 0:
        return "No error";
    case 0x0500:
        return "Invalid Enum";
    case 0x0501:
        return "Invalid Value";
    case 0x0502:
        return "Invalid Operation";
    case 0x0503:
        return "Stack Overflow";
    case 0x0504:
        return "Stack Underflow";
    case 0x0505:
        return "Out of Memory";
    case 0x8031:
        return "Table Too Large";
    default:
        return "Unknown Error";
    }
}
} // namespace Graphics
