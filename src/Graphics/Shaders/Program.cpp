/*
 * Compiles shader stages and links them into an OpenGL program, the steps the derived programs
 * share. A compile failure comes back as shader name 0, which LinkStages turns into a failed link
 * before it creates a program. Failures are logged, not thrown, and a failed link leaves id 0 with
 * no program current, so callers test the result or the id.
 */
#include "Graphics/Shaders/Program.h"

#include "Debug/Logger.h"
#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"

#include <vector>

namespace Graphics::Shaders
{
namespace
{
// The log of length `length` (terminator included) read into a zeroed buffer that always holds a
// terminator, also when the driver reports a length of 0.
template <class Read> std::string ReadInfoLog(GLint length, Read read)
{
    // The extra byte holds the terminator: a length of 5 gives a buffer of 6, and a length of 0
    // gives one zero byte, hence an empty string without calling the driver.
    std::vector<GLchar> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
    if (length > 0)
        read(length, buffer.data());
    buffer.back() = 0;
    return std::string(buffer.data());
}
} // namespace

void Program::Bind()
{
    CHECK_GL_ERROR();
    glUseProgram(id);
    CHECK_GL_ERROR();
}

uint32_t Program::CompileShader(const std::string& source, uint32_t type)
{
    GLuint shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0)
        return shader;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log = ReadInfoLog(length, [shader](GLint size, GLchar* out)
                                  { glGetShaderInfoLog(shader, size, nullptr, out); });
    // The log has to be read before this, and since 0 is returned no caller could delete the
    // shader later.
    glDeleteShader(shader);
    Debug::LogError("Graphics", ("Failed to compile Shader!\n" + log).c_str());
    return 0;
}

void Program::FailLink(const char* reason)
{
    Debug::LogError("Graphics", ("Failed to Create program \"" + name + "\"" + reason).c_str());
    id = 0;
    glUseProgram(0);
}

bool Program::CheckLinkStatus()
{
    GLint status = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &status);
    if (status != 0)
        return true;
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    GLuint program = id;
    std::string log = ReadInfoLog(length, [program](GLint size, GLchar* out)
                                  { glGetProgramInfoLog(program, size, nullptr, out); });
    Debug::LogError("Graphics", ("Failed to link program \"" + name + "\": " + log).c_str());
    id = 0;
    glUseProgram(0);
    return false;
}

bool Program::LinkStages(std::initializer_list<std::pair<uint32_t, const char*>> stages)
{
    for (const auto& [shader, stage] : stages)
    {
        if (shader == 0)
        {
            FailLink((std::string(": ") + stage + " shader failed to compile").c_str());
            return false;
        }
    }
    id = glCreateProgram();
    // Attachments and output locations take effect at link time, so both come before
    // glLinkProgram.
    for (const auto& stage : stages)
        glAttachShader(id, stage.first);
    glBindFragDataLocation(id, 0, "outColor");
    glLinkProgram(id);
    // An unlinked program can be neither used nor asked for locations.
    if (!CheckLinkStatus())
        return false;
    // Left current so that a derived constructor can set uniforms right after linking.
    glUseProgram(id);
    return true;
}
} // namespace Graphics::Shaders
