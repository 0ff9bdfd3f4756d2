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
constexpr float kRadiansToDegrees = 57.29578f;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

void GraphicsSystem::DrawDebugSquares()
{
    Debug::ProfileScope scope("Debug Squares");
    glMatrixMode(GL_MODELVIEW);
    for (const DebugSquare& square : debugSquares)
    {
        glLoadIdentity();
        glTranslatef(square.position.x, square.position.y, 0.0f);
        glRotatef(square.rotation * kRadiansToDegrees, 0.0f, 0.0f, 1.0f);
        glScalef(square.scale.x, square.scale.y, 1.0f);
        // Centres the unit quad on the origin.
        glTranslatef(-0.5f, 0.5f, 0.0f);
        glUniform4f(debugProgram.triangleColorLocation, square.colour.x, square.colour.y, square.colour.z,
                    square.colour.w);
        glDrawElements(square.wireframe ? GL_LINE_LOOP : GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
}

void GraphicsSystem::DrawDebugCircles()
{
    Debug::ProfileScope scope("Debug Cicles");
    glMatrixMode(GL_MODELVIEW);
    for (const DebugCircle& circle : debugCircles)
    {
        glLoadIdentity();
        glTranslatef(circle.position.x, circle.position.y, 0.0f);
        glRotatef(circle.rotation * kRadiansToDegrees, 0.0f, 0.0f, 1.0f);
        glScalef(circle.scale.x, circle.scale.y, 1.0f);
        glUniform4f(debugProgram.triangleColorLocation, circle.colour.x, circle.colour.y, circle.colour.z,
                    circle.colour.w);
        float step = static_cast<float>(kTwoPi / static_cast<double>(circle.segments));
        float angle = 0.0f;
        glBegin(circle.wireframe ? GL_LINES : GL_TRIANGLES);
        for (int32_t k = 1; k <= circle.segments; ++k)
        {
            float next = angle + step;
            if (!circle.wireframe)
                glVertex2f(0.0f, 0.0f);
            glVertex2f(std::sin(angle), std::cos(angle));
            glVertex2f(std::sin(next), std::cos(next));
            angle = next;
        }
        glEnd();
    }
}

void GraphicsSystem::DrawDebugLines()
{
    Debug::ProfileScope scope("Debug Lines");
    UseProgram(debugProgram);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const DebugLine& line : debugLines)
    {
        glUniform4f(debugProgram.triangleColorLocation, line.colour.x, line.colour.y, line.colour.z,
                    line.colour.w);
        glBegin(GL_LINES);
        glVertex2f(line.from.x, line.from.y);
        glVertex2f(line.to.x, line.to.y);
        glEnd();
    }
}

void GraphicsSystem::DebugDrawArrow(const vec2& from, const vec2& to, const vec4& colour)
{
    debugLines.push_back({from, to, colour});
    vec2 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding ends have no direction, so the head is left out.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    vec2 u = d * (1.0f / length);
    float h = std::min(length, 1.0f) * 0.25f;
    debugLines.push_back({to, to + h * vec2{u.y - u.x, -u.x - u.y}, colour});
    debugLines.push_back({to, to + h * vec2{-u.y - u.x, u.x - u.y}, colour});
}

void GraphicsSystem::DrawProfiler(const std::vector<Debug::ProfileNode>& nodes)
{
    if (nodes.empty())
        return;
    vec2 corner = ScreenToWorld({0.0f, static_cast<float>(screenHeight)});
    float width = ScreenToWorld({static_cast<float>(screenWidth), 0.0f}).x - ScreenToWorld({0.0f, 0.0f}).x;
    float rowHeight = ScreenToWorld({0.0f, -32.0f}).y - ScreenToWorld({0.0f, 0.0f}).y;
    DrawProfileNodes(nodes, corner, {width, rowHeight}, nodes[0].children, static_cast<double>(nodes[0].ns));
}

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
        float w = f * size.x;
        DrawProfileNodes(nodes, {corner.x + x, corner.y + size.y}, size, node.children, total);
        DebugSquare bar;
        bar.position = {corner.x + x + w / 2.0f, corner.y + size.y / 2.0f};
        bar.scale = {w, size.y};
        bar.colour = {f, 1.0f - f, 0.0f, 1.0f};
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
