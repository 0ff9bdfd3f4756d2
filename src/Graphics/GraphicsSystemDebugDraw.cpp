// The debug queues, arrows and the profile overlay of the graphics system.
#include "Debug/Profiler.h"
#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Graphics
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
} // namespace

// Reads the queue without emptying it, so squares the caller leaves there are drawn again by the
// next call. The guard delays drawing until the outermost batching scope ends.
void GraphicsSystem::DrawDebugSquares()
{
    Debug::ProfileScope scope("Debug Squares");
    Batching batching(*this);
    for (const DebugSquare& square : debugSquares)
    {
        // Centred on the position: the unit quad moved by (-0.5, 0.5).
        QuadTransform t = QuadTransform::Make(square.position, square.rotation * kRadiansToDegrees,
                                              square.scale, {0.5f, -0.5f});
        // The primitive is chosen per square, since outlines need line pairs and filled squares
        // need triangles. Texture 0 stands for untextured.
        if (square.wireframe)
        {
            batch.Use(debugProgram, 0, GL_LINES);
            batch.AddQuadOutline(t, square.colour);
        }
        else
        {
            batch.Use(debugProgram, 0, GL_TRIANGLES);
            batch.AddQuad(t, kDefaultUVRect, square.colour);
        }
    }
}

// Walks the rim clockwise from the top, as (sin, cos) starts at (0, 1). With 4 segments the step
// is a quarter turn and the next points are (1, 0), (0, -1) and (-1, 0) before scaling, so the
// scale acts as the radius. Filled circles are separate triangles from the centre, wireframes just
// the rim.
void GraphicsSystem::DrawDebugCircles()
{
    Debug::ProfileScope scope("Debug Cicles");
    Batching batching(*this);
    for (const DebugCircle& circle : debugCircles)
    {
        // Also keeps the division for the step below away from zero.
        if (circle.segments < 1)
            continue;
        QuadTransform t = QuadTransform::Make(circle.position, circle.rotation * kRadiansToDegrees,
                                              circle.scale, {0.0f, 0.0f});
        batch.Use(debugProgram, 0, circle.wireframe ? GL_LINES : GL_TRIANGLES);
        const vec2 centre = t.Apply(0.0f, 0.0f);
        float step = static_cast<float>(kTwoPi / static_cast<double>(circle.segments));
        float angle = 0.0f;
        vec2 previous = t.Apply(std::sin(angle), std::cos(angle));
        for (int32_t k = 1; k <= circle.segments; ++k)
        {
            float next = angle + step;
            vec2 point = t.Apply(std::sin(next), std::cos(next));
            if (circle.wireframe)
                batch.AddLine(previous, point, circle.colour);
            else
                batch.AddTriangle(centre, previous, point, circle.colour);
            // Each segment starts at exactly the point where the last one ended, which leaves no
            // gaps between neighbours.
            previous = point;
            angle = next;
        }
    }
}

void GraphicsSystem::DrawDebugLines()
{
    Debug::ProfileScope scope("Debug Lines");
    Batching batching(*this);
    // Unlike the squares and circles, the lines select the debug program themselves. Their ends
    // are already world positions, so no transform is needed.
    UseProgram(debugProgram);
    batch.Use(debugProgram, 0, GL_LINES);
    for (const DebugLine& line : debugLines)
        batch.AddLine(line.from, line.to, line.colour);
}

void GraphicsSystem::DebugDrawArrow(const vec2& from, const vec2& to, const vec4& colour)
{
    // The shaft is queued before the length is checked, so even a zero-length arrow leaves one
    // line in the queue.
    debugLines.push_back({from, to, colour});
    vec2 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding ends have no direction, so the head is left out.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    vec2 u = d * (1.0f / length);
    // The head shrinks with arrows shorter than one unit: length 0.4 gives 0.1, while anything
    // from 1 up gives 0.25.
    float h = std::min(length, 1.0f) * 0.25f;
    // Both strokes run back from the tip at 45 degrees to the shaft. For an arrow from (0, 0) to
    // (4, 0), u is (1, 0) and h is 0.25, so they end at (3.75, -0.25) and (3.75, 0.25).
    debugLines.push_back({to, to + h * vec2{u.y - u.x, -u.x - u.y}, colour});
    debugLines.push_back({to, to + h * vec2{-u.y - u.x, u.x - u.y}, colour});
}

void GraphicsSystem::DrawProfiler(const std::vector<Debug::ProfileNode>& nodes)
{
    if (nodes.empty())
        return;
    Batching batching(*this);
    // Pixel y grows downwards, so the screen height maps to the bottom left corner of the view.
    vec2 corner = ScreenToWorld({0.0f, static_cast<float>(screenHeight)});
    float width = ScreenToWorld({static_cast<float>(screenWidth), 0.0f}).x - ScreenToWorld({0.0f, 0.0f}).x;
    // Taking the difference of two mapped points cancels the camera. Pixel -32 lies above the top
    // edge, which makes the height positive: on a 640 pixel high screen with a view height of 20,
    // a row is 1 unit.
    float rowHeight = ScreenToWorld({0.0f, -32.0f}).y - ScreenToWorld({0.0f, 0.0f}).y;
    // Node 0 is the root: it gets no bar of its own, but its time is the full width for every row.
    DrawProfileNodes(nodes, corner, {width, rowHeight}, nodes[0].children, static_cast<double>(nodes[0].ns));
}

// Lays siblings side by side and puts each node's children in the row above, starting at that
// node's left edge. The indices must form a tree, as a cycle would recurse without end.
void GraphicsSystem::DrawProfileNodes(const std::vector<Debug::ProfileNode>& nodes, const vec2& corner,
                                      const vec2& size, const std::vector<int32_t>& children, double total)
{
    float x = 0.0f;
    for (int32_t index : children)
    {
        if (index < 0 || static_cast<size_t>(index) >= nodes.size())
            continue;
        const Debug::ProfileNode& node = nodes[static_cast<size_t>(index)];
        // A root that took no time gives every bar a share of 0.
        float f = total > 0.0 ? static_cast<float>(static_cast<double>(node.ns) / total) : 0.0f;
        // With a total of 10 ms and a row 40 units wide, a 4 ms node gets f = 0.4 and a bar of 16
        // units; the next sibling starts there.
        float w = f * size.x;
        DrawProfileNodes(nodes, {corner.x + x, corner.y + size.y}, size, node.children, total);
        DebugSquare bar;
        bar.position = {corner.x + x + w / 2.0f, corner.y + size.y / 2.0f};
        bar.scale = {w, size.y};
        // Shades from green for a small share of the total to red for a large one.
        bar.colour = {f, 1.0f - f, 0.0f, 1.0f};
        // The bar only joins the queue and shows when DrawDebugSquares next runs, whereas the name
        // goes to the batch right away.
        debugSquares.push_back(bar);
        // The name, black and one row high, centred on the bar and never wider than a unit per glyph.
        size_t length = node.name != nullptr ? std::strlen(node.name) : 0;
        if (length > 0)
        {
            float n = static_cast<float>(length);
            DrawText(bar.position, {n * 0.5f, -0.5f}, node.name, 0.0f, {std::min(w / n, 1.0f), size.y},
                     {0.0f, 0.0f, 0.0f, 1.0f});
        }
        x += w;
    }
}
} // namespace Graphics
