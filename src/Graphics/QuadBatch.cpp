/*
 * Collects shapes as vertices and indices in two CPU vectors and turns each run into one indexed
 * draw. Each Add method first asks Room for space, which may flush through Grow, then pushes its
 * corners and appends indices counted from the first corner. Flush uploads both vectors, draws and
 * empties them, while Trim uses the peaks Flush recorded to decide how much capacity to keep.
 */
#include "Graphics/QuadBatch.h"

#include "Graphics/GLFunctions.h"
#include "Graphics/Shaders/RenderProgram.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace Graphics
{
namespace
{
void AttributePointer(int32_t location, GLint size, size_t offset)
{
    // A negative location marks an attribute the program lacks; cast to unsigned it would become a
    // huge, invalid index.
    if (location < 0)
        return;
    glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, sizeof(QuadBatch::Vertex),
                          reinterpret_cast<const void*>(offset));
}

// Room for `count` more elements: at least twice the old room, at most `bound`.
template <typename T> void ReserveMore(std::vector<T>& v, size_t count, size_t bound)
{
    // The caller must ensure that size plus count fits `bound`. With capacity 4096 full and 4 more
    // wanted, the new capacity is 8192.
    if (v.size() + count > v.capacity())
        v.reserve(std::min(bound, std::max(2 * v.capacity(), v.size() + count)));
}

// Gives back room above `floor` when the recent `peak` used less than half of it.
template <typename T> void ShrinkToPeak(std::vector<T>& v, size_t floor, size_t peak)
{
    if (v.capacity() > floor && 2 * peak < v.capacity())
    {
        // reserve never lowers a capacity, so the elements move to a new vector. `peak` must be at
        // least the current size.
        std::vector<T> smaller;
        smaller.reserve(std::max(floor, peak));
        smaller.assign(v.begin(), v.end());
        v.swap(smaller);
    }
}
} // namespace

void QuadBatch::Initialize()
{
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    vertices.reserve(kInitialVertices);
    // A quad takes 6 indices for 4 vertices, so 4096 vertices pair with 6144 indices.
    indices.reserve(kInitialVertices * 3 / 2);
}

void QuadBatch::Grow(size_t vertexCount, size_t indexCount)
{
    // Two indices per vertex at most (outlines and lines).
    if (vertices.size() + vertexCount > kMaxVertices || indices.size() + indexCount > 2 * kMaxVertices)
    {
        // The run's program, texture and primitive stay set, so the shape being added continues
        // the same run from vertex 0.
        Flush();
        // Without it the driver may hold the draw until the end of the frame.
        glFlush();
    }
    ReserveMore(vertices, vertexCount, kMaxVertices);
    ReserveMore(indices, indexCount, 2 * kMaxVertices);
}

void QuadBatch::Trim()
{
    peakVertices = std::max(peakVertices, vertices.size());
    peakIndices = std::max(peakIndices, indices.size());
    // Kept while the recent shapes used at least half of it.
    ShrinkToPeak(vertices, kInitialVertices, peakVertices);
    ShrinkToPeak(indices, kInitialVertices * 3 / 2, peakIndices);
    // Shapes still pending count towards the next period, so the peaks restart at the current
    // sizes, not at zero.
    peakVertices = vertices.size();
    peakIndices = indices.size();
}

void QuadBatch::Switch(const Shaders::RenderProgram& program, uint32_t texture, uint32_t primitive)
{
    // Must precede the assignments, because Flush draws with the old run's state. It binds no
    // program itself, so the old one must still be current.
    Flush();
    runProgram = &program;
    runTexture = texture;
    runPrimitive = primitive;
}

void QuadBatch::AddQuad(const QuadTransform& t, const UVRect& uv, const vec4& colour)
{
    // Room comes before the first Push: a flush in between would leave `first` naming a vertex
    // already cleared.
    Room(4, 6);
    const uint32_t first = Push(t.Apply(0.0f, 0.0f), uv.u0, uv.v0, colour);
    Push(t.Apply(1.0f, 0.0f), uv.u1, uv.v0, colour);
    Push(t.Apply(1.0f, -1.0f), uv.u1, uv.v1, colour);
    Push(t.Apply(0.0f, -1.0f), uv.u0, uv.v1, colour);
    // Two triangles share a diagonal: with `first` 8 they are 8, 9, 10 and 10, 11, 8.
    indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
}

void QuadBatch::AddQuadOutline(const QuadTransform& t, const vec4& colour)
{
    Room(4, 8);
    const uint32_t first = Push(t.Apply(0.0f, 0.0f), 0.0f, 0.0f, colour);
    Push(t.Apply(1.0f, 0.0f), 0.0f, 0.0f, colour);
    Push(t.Apply(1.0f, -1.0f), 0.0f, 0.0f, colour);
    Push(t.Apply(0.0f, -1.0f), 0.0f, 0.0f, colour);
    indices.insert(indices.end(),
                   {first, first + 1, first + 1, first + 2, first + 2, first + 3, first + 3, first});
}

void QuadBatch::AddTriangle(vec2 a, vec2 b, vec2 c, const vec4& colour)
{
    Room(3, 3);
    const uint32_t first = Push(a, 0.0f, 0.0f, colour);
    Push(b, 0.0f, 0.0f, colour);
    Push(c, 0.0f, 0.0f, colour);
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

void QuadBatch::AddLine(vec2 from, vec2 to, const vec4& colour)
{
    Room(2, 2);
    const uint32_t first = Push(from, 0.0f, 0.0f, colour);
    Push(to, 0.0f, 0.0f, colour);
    indices.insert(indices.end(), {first, first + 1});
}

void QuadBatch::Flush()
{
    if (indices.empty())
        return;
    // Shapes are added only inside a run, and every index names a vertex of this run.
    assert(runProgram != nullptr);
    assert(*std::max_element(indices.begin(), indices.end()) < vertices.size());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    // The pointers refer to the buffer bound to GL_ARRAY_BUFFER at this moment, so the vertex
    // buffer is bound first.
    AttributePointer(static_cast<int32_t>(runProgram->positionAttribute), 2, offsetof(Vertex, x));
    AttributePointer(runProgram->uvAttribute, 2, offsetof(Vertex, u));
    AttributePointer(runProgram->colourAttribute, 4, offsetof(Vertex, r));
    if (runTexture != 0)
        glBindTexture(GL_TEXTURE_2D, runTexture);
    glDrawElements(runPrimitive, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    // Recorded before clear, which resets the sizes but keeps the capacity for the next run.
    peakVertices = std::max(peakVertices, vertices.size());
    peakIndices = std::max(peakIndices, indices.size());
    vertices.clear();
    indices.clear();
}
} // namespace Graphics
