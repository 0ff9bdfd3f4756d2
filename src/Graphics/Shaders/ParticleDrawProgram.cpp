#include "Graphics/Shaders/ParticleDrawProgram.h"

#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"

namespace Graphics::Shaders
{
ParticleDrawProgram::ParticleDrawProgram(const std::string& vertexSource, const std::string& geometrySource,
                                         const std::string& fragmentSource, const std::string& programName)
    : Program(programName)
{
    // Linking binds this program outside the graphics system's program switch.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    vertexShader = CompileShader(vertexSource, GL_VERTEX_SHADER);
    geometryShader = CompileShader(geometrySource, GL_GEOMETRY_SHADER);
    fragmentShader = CompileShader(fragmentSource, GL_FRAGMENT_SHADER);
    CHECK_GL_ERROR();
    Link();
    CHECK_GL_ERROR();
    glUseProgram(static_cast<GLuint>(previous));
}

void ParticleDrawProgram::GetUniforms()
{
    textureColorLocation = glGetUniformLocation(id, "texture_color");
}

void ParticleDrawProgram::Link()
{
    if (vertexShader == 0)
        return FailLink(": Vertex shader failed to compile");
    if (geometryShader == 0)
        return FailLink(": Geometry shader failed to compile");
    if (fragmentShader == 0)
        return FailLink(": Fragment shader failed to compile");
    id = glCreateProgram();
    glAttachShader(id, vertexShader);
    glAttachShader(id, geometryShader);
    glAttachShader(id, fragmentShader);
    glBindFragDataLocation(id, 0, "outColor");
    glLinkProgram(id);
    // An unlinked program can be neither used nor asked for locations.
    if (!CheckLinkStatus())
        return;
    glUseProgram(id);
    GetUniforms();
    Bind();
}

ParticleDrawProgram& SharedParticleProgram()
{
    static ParticleDrawProgram shared;
    return shared;
}
} // namespace Graphics::Shaders
