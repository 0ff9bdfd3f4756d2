#pragma once

#include "Graphics/Shaders/Program.h"

#include <cstdint>
#include <string>

namespace Graphics::Shaders
{
// Vertex, geometry and fragment stage turning particle points into textured squares.
class ParticleDrawProgram : public Program
{
public:
    ParticleDrawProgram() = default;
    // Compiles the three stages and links. The program that was current before is current again
    // afterwards, so the graphics system's current program stays true.
    ParticleDrawProgram(const std::string& vertexSource, const std::string& geometrySource,
                        const std::string& fragmentSource, const std::string& name);
    ParticleDrawProgram(const ParticleDrawProgram&) = default;
    ParticleDrawProgram& operator=(const ParticleDrawProgram&) = default;
    ~ParticleDrawProgram() = default;

    void Unbind() override {}
    void GetUniforms() override;
    void Link() override;

    uint32_t vertexShader = 0;
    uint32_t geometryShader = 0;
    uint32_t fragmentShader = 0;
    int32_t textureColorLocation = 0;
};

// The one particle program every particle system shares; id 0 until a particle system builds it.
ParticleDrawProgram& SharedParticleProgram();
} // namespace Graphics::Shaders
