#pragma once

#include "Graphics/Shaders/Program.h"

#include <cstdint>
#include <string>

namespace Graphics::Shaders
{
// A vertex and fragment stage drawing the unit quad: the "position" attribute reads the array buffer
// bound when the program is bound; "triangleColor", "texture_color" and "UV_arr" are its uniforms.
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
};
} // namespace Graphics::Shaders
