#pragma once

#include "Graphics/Shaders/Program.h"

#include <cstdint>
#include <string>

namespace Graphics::Shaders
{
// A vertex and fragment stage drawing shapes streamed by the quad batch: the vertex attributes
// "position", "uv" and "colour" (the last two may be absent) and the sampler "texture_color". The
// uniforms "triangleColor" and "UV_arr" are looked up too, -1 when the stages lack them.
class RenderProgram : public Program
{
public:
    RenderProgram() = default;
    // Compiles both stages, links and sets "texture_color" to texture unit 0.
    RenderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                  const std::string& name);
    RenderProgram(const RenderProgram&) = default;
    RenderProgram& operator=(const RenderProgram&) = default;
    ~RenderProgram() = default;

    // Makes the program current and enables its attribute arrays; the batch points them at its buffer.
    void Bind() override;
    void Unbind() override;
    void GetUniforms() override;
    void Link() override;

    // The attribute index of "position"; 1 with a warning when the program lacks it.
    uint32_t GetPositionAttribute();

    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    int32_t textureColorLocation = 0;
    int32_t triangleColorLocation = 0;
    int32_t uvArrLocation = 0;
    uint32_t positionAttribute = 0;
    int32_t uvAttribute = -1;     // "uv", -1 when absent
    int32_t colourAttribute = -1; // "colour", -1 when absent
};
} // namespace Graphics::Shaders
