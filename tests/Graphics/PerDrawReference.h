#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"
#include "Graphics/DebugCircle.h"
#include "Graphics/DebugLine.h"
#include "Graphics/DebugSquare.h"
#include "Graphics/Shaders/RenderProgram.h"
#include "Graphics/UVRect.h"

#include <cstdint>

namespace Graphics
{
class GraphicsSystem;
}

namespace TestSupport
{
// Draws sprites, text and debug shapes one draw call each, from a static unit quad placed by the
// fixed-function model-view matrix, with the colour and texture rectangle as uniforms: the drawing that
// the batched renderer must reproduce pixel for pixel. Uses the graphics system's projection, font and
// glyph table; needs its context.
class PerDrawReference
{
public:
    explicit PerDrawReference(const Graphics::GraphicsSystem& graphics);
    PerDrawReference(const PerDrawReference&) = delete;
    PerDrawReference& operator=(const PerDrawReference&) = delete;
    ~PerDrawReference();

    void Sprite(const vec2& position, const vec2& pivot, const vec2& scale, uint32_t texture,
                const Graphics::UVRect& uv, const vec4& colour, float rotation);
    void Text(const vec2& position, const vec2& origin, const char* text, float rotation, const vec2& scale,
              const vec4& colour);
    void Square(const Graphics::DebugSquare& square);
    void Circle(const Graphics::DebugCircle& circle);
    void Line(const Graphics::DebugLine& line);

private:
    void Use(Graphics::Shaders::RenderProgram& program);

    const Graphics::GraphicsSystem& graphics;
    Graphics::Shaders::RenderProgram textureProgram;
    Graphics::Shaders::RenderProgram debugProgram;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
};
} // namespace TestSupport
