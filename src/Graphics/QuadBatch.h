#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"
#include "Graphics/QuadTransform.h"
#include "Graphics/UVRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Graphics
{
namespace Shaders
{
class RenderProgram;
}

// Shapes placed on the CPU in world units and streamed into one vertex buffer: every run of shapes that
// share program, texture and primitive is one indexed draw. Shapes draw in the order they were added.
// The batch holds at most kMaxQuads quads' worth of vertices: a run that reaches it is drawn, the driver
// is told to start on it, and the run goes on in a new draw. So a huge text or pass takes a bounded amount
// of memory, and a software rasteriser works on the first part of a frame while the rest is placed.
class QuadBatch
{
public:
    static constexpr size_t kMaxQuads = 4096;
    static constexpr size_t kMaxVertices = 4 * kMaxQuads;
    static constexpr size_t kInitialVertices = 4096;

    // One vertex: world position, texture coordinate, colour.
    struct Vertex
    {
        float x, y;
        float u, v;
        float r, g, b, a;
    };

    // Creates the stream buffers; needs the context.
    void Initialize();
    // Makes the next shapes part of the run of (program, texture, primitive), drawing the pending run first
    // when it differs. Texture 0 binds none.
    void Use(const Shaders::RenderProgram& program, uint32_t texture, uint32_t primitive)
    {
        if (&program != runProgram || texture != runTexture || primitive != runPrimitive)
            Switch(program, texture, primitive);
    }
    // The unit quad (0, 0) to (1, -1) placed by the transform, its corners textured with the rectangle.
    void AddQuad(const QuadTransform& t, const UVRect& uv, const vec4& colour);
    // The four edges of the placed unit quad, as line pairs.
    void AddQuadOutline(const QuadTransform& t, const vec4& colour);
    void AddTriangle(vec2 a, vec2 b, vec2 c, const vec4& colour);
    void AddLine(vec2 from, vec2 to, const vec4& colour);
    // Draws the pending run, if any, with its program current.
    void Flush();

    // Gives back the room that the shapes since the last call did not need; called once a frame.
    void Trim();

    bool Empty() const { return indices.empty(); }
    // Room held for vertices and indices, in bytes.
    size_t CapacityBytes() const
    {
        return vertices.capacity() * sizeof(Vertex) + indices.capacity() * sizeof(uint32_t);
    }
    // Draw calls made since the last reset.
    uint64_t DrawCalls() const { return drawCalls; }
    void ResetDrawCalls() { drawCalls = 0; }

private:
    void Switch(const Shaders::RenderProgram& program, uint32_t texture, uint32_t primitive);
    // Makes room for a shape of that many vertices and indices, drawing what the batch holds when the shape
    // would take it past its bound.
    void Room(size_t vertexCount, size_t indexCount)
    {
        if (vertices.size() + vertexCount > vertices.capacity() ||
            indices.size() + indexCount > indices.capacity())
            Grow(vertexCount, indexCount);
    }
    void Grow(size_t vertexCount, size_t indexCount);
    uint32_t Push(vec2 p, float u, float v, const vec4& colour)
    {
        const uint32_t index = static_cast<uint32_t>(vertices.size());
        vertices.push_back({p.x, p.y, u, v, colour.x, colour.y, colour.z, colour.w});
        return index;
    }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    const Shaders::RenderProgram* runProgram = nullptr;
    uint32_t runTexture = 0;
    uint32_t runPrimitive = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint64_t drawCalls = 0;
    size_t peakVertices = 0; // the most vertices held at once since the last Trim
    size_t peakIndices = 0;
};
} // namespace Graphics
