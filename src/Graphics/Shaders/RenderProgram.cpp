/*
 * Links a vertex and a fragment stage and switches the vertex arrays they read along with the
 * program. Link looks up the attribute indices that Bind enables and Unbind disables, so it comes
 * before either. Enabled arrays outlive a change of program, which is why Unbind turns them off
 * while leaving the program itself current.
 */
#include "Graphics/Shaders/RenderProgram.h"

#include "Debug/Logger.h"
#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"

namespace Graphics::Shaders
{
RenderProgram::RenderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                             const std::string& programName)
    : Program(programName)
{
    vertexShader = CompileShader(vertexSource, GL_VERTEX_SHADER);
    fragmentShader = CompileShader(fragmentSource, GL_FRAGMENT_SHADER);
    // Virtual calls made in a constructor stay in this class, so Link, GetUniforms and Bind are
    // the versions below.
    Link();
    // A program that failed to link is not current, so there is no uniform to set.
    if (id != 0)
        glUniform1i(textureColorLocation, 0);
}

void RenderProgram::Bind()
{
    Program::Bind();
    glEnableVertexAttribArray(positionAttribute);
    // Location 0 is a valid attribute, so only a negative value counts as absent.
    if (uvAttribute >= 0)
        glEnableVertexAttribArray(static_cast<GLuint>(uvAttribute));
    if (colourAttribute >= 0)
        glEnableVertexAttribArray(static_cast<GLuint>(colourAttribute));
}

void RenderProgram::Unbind()
{
    glDisableVertexAttribArray(positionAttribute);
    if (uvAttribute >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(uvAttribute));
    if (colourAttribute >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(colourAttribute));
}

void RenderProgram::GetUniforms()
{
    triangleColorLocation = glGetUniformLocation(id, "triangleColor");
    textureColorLocation = glGetUniformLocation(id, "texture_color");
    uvArrLocation = glGetUniformLocation(id, "UV_arr");
}

void RenderProgram::Link()
{
    if (!LinkStages({{vertexShader, "Vertex"}, {fragmentShader, "Fragment"}}))
        return;
    // The indices must be known before Bind, which enables arrays by them.
    positionAttribute = GetPositionAttribute();
    uvAttribute = glGetAttribLocation(id, "uv");
    colourAttribute = glGetAttribLocation(id, "colour");
    GetUniforms();
    Bind();
}

uint32_t RenderProgram::GetPositionAttribute()
{
    GLint location = glGetAttribLocation(id, "position");
    if (location >= 0)
        return static_cast<uint32_t>(location);
    Debug::LogMessage("Graphics", Debug::Level::Warning,
                      (" Shader Program \"" + name + "\" does not use \"position\"").c_str());
    // The index is unsigned and Bind enables it unchecked, so the -1 of a missing attribute cannot
    // be passed on.
    return 1;
}
} // namespace Graphics::Shaders
