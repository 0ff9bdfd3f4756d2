/*
 * Draws sprites, text and debug shapes immediately, one after another, with the fixed-function
 * matrix stack and two small shader programs. Each shape selects its program and the shared quad
 * buffers through Use, then sets the modelview matrix and its uniforms and issues its vertices.
 * Text is built from one Sprite call per visible character. A compatibility context must be
 * current, and the projection matrix has to be set by the caller, because only the modelview
 * matrix is touched here.
 */
#include "Graphics/PerDrawReference.h"

#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"

#include <cmath>

namespace TestSupport
{
namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr double kTwoPi = 6.283185307179586;

// The quad reaches down from y = 0 to -1, so the shader negates y to get a weight from 0 to 1:
// corner (0, 0) gets (u0, v0) and corner (1, -1) gets (u1, v1).
const char* kVertex = R"(#version 330 compatibility
layout(location = 0) in vec2 position;
uniform vec4 UV_arr; // (v0, u1, v1, u0)
out vec2 texCoord;
void main()
{
    texCoord = vec2(mix(UV_arr.w, UV_arr.y, position.x), mix(UV_arr.x, UV_arr.z, -position.y));
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 compatibility
in vec2 texCoord;
uniform sampler2D texture_color;
uniform vec4 triangleColor;
out vec4 outColor;
void main() { outColor = texture(texture_color, texCoord) * triangleColor; }
)";
const char* kDebugVertex = R"(#version 330 compatibility
layout(location = 0) in vec2 position;
void main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0); }
)";
const char* kDebugFragment = R"(#version 330 compatibility
uniform vec4 triangleColor;
out vec4 outColor;
void main() { outColor = triangleColor; }
)";

constexpr float kQuadVertices[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f};
constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// The calls multiply from the right, so a vertex is scaled first, then rotated, then moved. The
// modelview matrix stays selected, and a translation added by the caller acts before the scaling,
// in quad units.
void Place(const vec2& position, float rotation, const vec2& scale)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(position.x, position.y, 0.0f);
    glRotatef(rotation * kRadiansToDegrees, 0.0f, 0.0f, 1.0f);
    glScalef(scale.x, scale.y, 1.0f);
}
} // namespace

PerDrawReference::PerDrawReference(const Graphics::GraphicsSystem& system)
    : graphics(system), textureProgram(kVertex, kFragment, "Reference Texture"),
      debugProgram(kDebugVertex, kDebugFragment, "Reference Debug")
{
    using namespace Graphics;
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuadVertices, kQuadVertices, GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuadIndices, kQuadIndices, GL_STATIC_DRAW);
    glUseProgram(0);
}

PerDrawReference::~PerDrawReference()
{
    Graphics::glUseProgram(0);
    // Attribute 0 is where both vertex shaders place the position, and Use leaves it enabled.
    Graphics::glDisableVertexAttribArray(0);
}

void PerDrawReference::Use(Graphics::Shaders::RenderProgram& program)
{
    using namespace Graphics;
    glUseProgram(program.id);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Arrays left enabled by other drawing would otherwise be read along with the quad, from
    // whatever they last pointed to.
    for (GLuint attribute = 1; attribute < 4; ++attribute)
        glDisableVertexAttribArray(attribute);
    glEnableVertexAttribArray(program.positionAttribute);
    // The null pointer means offset 0 in the bound array buffer, so the buffer has to be bound
    // before this call.
    glVertexAttribPointer(program.positionAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void PerDrawReference::Sprite(const vec2& position, const vec2& pivot, const vec2& scale, uint32_t texture,
                              const Graphics::UVRect& uv, const vec4& colour, float rotation)
{
    using namespace Graphics;
    Use(textureProgram);
    Place(position, rotation, scale);
    // The pivot is given in quad units: (0.5, -0.5) puts the middle of the quad on the position
    // and makes it the centre of rotation.
    glTranslatef(-pivot.x, -pivot.y, 0.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The order has to match the packing the vertex shader reads: v0, u1, v1, u0.
    glUniform4f(textureProgram.uvArrLocation, uv.v0, uv.u1, uv.v1, uv.u0);
    glUniform4f(textureProgram.triangleColorLocation, colour.x, colour.y, colour.z, colour.w);
    // The sampler reads unit 0, so that unit must be the active one when the texture is bound
    // above.
    glUniform1i(textureProgram.textureColorLocation, 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void PerDrawReference::Text(const vec2& position, const vec2& origin, const char* text, float rotation,
                            const vec2& scale, const vec4& colour)
{
    // The cursor is passed as the pivot, which is subtracted. Lowering x therefore moves the next
    // glyph right, and raising y moves it down a line.
    vec2 cursor = origin;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // As a plain char, a byte above 127 could be negative and would pick the wrong glyph.
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '\n')
        {
            cursor.x = origin.x;
            cursor.y += 1.0f;
        }
        else if (byte == '\r')
            cursor.x = origin.x;
        else
        {
            // Tabs and spaces draw nothing but still advance by 0.75 of a glyph quad, so a tab is
            // as wide as a space.
            if (byte != '\t' && byte != ' ')
                Sprite(position, cursor, scale, graphics.GetFont()->texture, graphics.GetGlyph(byte), colour,
                       rotation);
            cursor.x -= 0.75f;
        }
    }
}

void PerDrawReference::Square(const Graphics::DebugSquare& square)
{
    using namespace Graphics;
    Use(debugProgram);
    Place(square.position, square.rotation, square.scale);
    // Shifts the quad so that its middle lies on the position.
    glTranslatef(-0.5f, 0.5f, 0.0f);
    glUniform4f(debugProgram.triangleColorLocation, square.colour.x, square.colour.y, square.colour.z,
                square.colour.w);
    // As a line loop the indices 0, 1, 2, 2, 3, 0 trace only the outline: the repeated corners
    // give lines of no length, and no diagonal appears.
    glDrawElements(square.wireframe ? GL_LINE_LOOP : GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void PerDrawReference::Circle(const Graphics::DebugCircle& circle)
{
    using namespace Graphics;
    Use(debugProgram);
    Place(circle.position, circle.rotation, circle.scale);
    glUniform4f(debugProgram.triangleColorLocation, circle.colour.x, circle.colour.y, circle.colour.z,
                circle.colour.w);
    // Four segments give steps of a quarter turn. With 0 segments the loop below does not run and
    // nothing is drawn.
    float step = static_cast<float>(kTwoPi / static_cast<double>(circle.segments));
    float angle = 0.0f;
    glBegin(circle.wireframe ? GL_LINES : GL_TRIANGLES);
    for (int32_t k = 1; k <= circle.segments; ++k)
    {
        float next = angle + step;
        // Filled circles need the centre as the third corner of a triangle; outlines take just the
        // two ends of each segment.
        if (!circle.wireframe)
            glVertex2f(0.0f, 0.0f);
        // Angle 0 points along +y and grows towards +x. The radius is 1 before scaling, so the
        // scale acts as the radius.
        glVertex2f(std::sin(angle), std::cos(angle));
        glVertex2f(std::sin(next), std::cos(next));
        // Carrying the end angle over makes neighbouring segments share exactly the same point,
        // which avoids gaps.
        angle = next;
    }
    glEnd();
}

void PerDrawReference::Line(const Graphics::DebugLine& line)
{
    using namespace Graphics;
    Use(debugProgram);
    glMatrixMode(GL_MODELVIEW);
    // The end points are used as given, so the placement left by an earlier shape has to be
    // cleared.
    glLoadIdentity();
    glUniform4f(debugProgram.triangleColorLocation, line.colour.x, line.colour.y, line.colour.z,
                line.colour.w);
    glBegin(GL_LINES);
    glVertex2f(line.from.x, line.from.y);
    glVertex2f(line.to.x, line.to.y);
    glEnd();
}
} // namespace TestSupport
