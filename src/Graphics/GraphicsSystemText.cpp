// Textured quads and the bitmap font of the graphics system.
#include "Assets/AssetManager.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"

namespace Graphics
{
namespace
{
// Smaller than the one-unit width of a glyph quad, so neighbouring quads overlap by a quarter.
constexpr float kGlyphAdvance = 0.75f; // text units
constexpr float kCell = 1.0f / 16.0f;  // one cell of the font grid, in texture coordinates
} // namespace

// Fills the table DrawText indexes by byte value, row by row. 'A' is 65, row 4 and column 1: u
// runs from 0.0625 to 0.125 and v from 0.25 to 0.3125. While the font is null, DrawSprite returns
// early and text draws nothing.
void GraphicsSystem::LoadFont()
{
    font = AssetManager::LoadBitmap("Fonts/font.png");
    UploadTexture(font);
    for (int r = 0; r < 16; ++r)
    {
        for (int c = 0; c < 16; ++c)
        {
            float fc = static_cast<float>(c);
            float fr = static_cast<float>(r);
            glyphs[16 * r + c] = {fc * kCell, fr * kCell, (fc + 1.0f) * kCell, (fr + 1.0f) * kCell};
        }
    }
}

void GraphicsSystem::UseTextured(const std::shared_ptr<Bitmap>& texture)
{
    UseProgram(textureProgram);
    if (texture->texture == 0)
        UploadTexture(texture);
    batch.Use(textureProgram, texture->texture, GL_TRIANGLES);
}

void GraphicsSystem::DrawSprite(const vec2& position, const vec2& pivot, const vec2& scale,
                                const std::shared_ptr<Bitmap>& texture, const UVRect& uv, const vec4& colour,
                                float rotation)
{
    if (texture == nullptr)
        return;
    Batching batching(*this);
    UseTextured(texture);
    batch.AddQuad(QuadTransform::Make(position, rotation * kRadiansToDegrees, scale, pivot), uv, colour);
}

void GraphicsSystem::DrawText(const vec2& position, const vec2& origin, const char* text, float rotation,
                              const vec2& scale, const vec4& colour)
{
    if (text == nullptr || font == nullptr)
        return;
    Batching batching(*this);
    // Every glyph is a DrawSprite of the font with the cursor as pivot; the part of the placement that does
    // not depend on the pivot is the same for all of them.
    const QuadTransform oriented = QuadTransform::Oriented(position, rotation * kRadiansToDegrees, scale);
    bool started = false;
    // The cursor is the pivot: moving it left moves the next glyph right.
    vec2 cursor = origin;
    for (const char* p = text; *p != '\0'; ++p)
    {
        const unsigned char byte = static_cast<unsigned char>(*p);
        switch (byte)
        {
        case '\n':
            cursor.x = origin.x;
            cursor.y += 1.0f;
            break;
        case '\r':
            cursor.x = origin.x;
            break;
        case '\t':
        case ' ':
            cursor.x -= kGlyphAdvance;
            break;
        default:
            if (!started)
            {
                UseTextured(font);
                started = true;
            }
            batch.AddQuad(oriented.Pivoted(cursor), glyphs[byte], colour);
            cursor.x -= kGlyphAdvance;
            break;
        }
    }
}

// Unlike the debug shapes, the text is not queued: it goes through DrawText during the call,
// unrotated and at one unit per glyph.
void GraphicsSystem::DebugDrawText(const vec2& position, const char* text, const vec4& colour)
{
    UseProgram(textureProgram);
    DrawText(position, {0.0f, 0.0f}, text, 0.0f, {1.0f, 1.0f}, colour);
}
} // namespace Graphics
