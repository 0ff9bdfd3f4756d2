/*
 * Builds a three-stage program and keeps the one instance that callers share. The constructor
 * compiles, Link joins the stages, looks up the sampler location and binds, and the constructor
 * then puts the earlier program back.
 */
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
    // Needs the shader names set above: a stage left at 0 makes LinkStages report it, and id stays
    // 0.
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
    if (!LinkStages({{vertexShader, "Vertex"}, {geometryShader, "Geometry"}, {fragmentShader, "Fragment"}}))
        return;
    GetUniforms();
    Bind();
}

ParticleDrawProgram& SharedParticleProgram()
{
    // Built on the first call without stages, so it holds id 0 until a program is assigned to it.
    static ParticleDrawProgram shared;
    return shared;
}
} // namespace Graphics::Shaders
