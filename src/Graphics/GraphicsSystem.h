#pragma once

#include "Assets/Bitmap.h"
#include "Core/System.h"
#include "Core/vec2.h"
#include "Core/vec4.h"
#include "Debug/Profiler.h"
#include "Graphics/DebugCircle.h"
#include "Graphics/DebugLine.h"
#include "Graphics/DebugSquare.h"
#include "Graphics/Particles/ParticleSystem.h"
#include "Graphics/QuadBatch.h"
#include "Graphics/Shaders/RenderProgram.h"
#include "Graphics/UVRect.h"
#include "Platform/GLContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Graphics
{
// The renderer: the OpenGL context, the quad batch, the render programs, the camera with its
// orthographic projection, and the queues of debug shapes. Lives on the loop thread with the context.
// Sprites, glyphs and debug shapes are placed on the CPU and collected in the batch; the batch is drawn
// before anything else touches the GL state it depends on, and before each drawing routine returns.
class GraphicsSystem : public Core::System
{
public:
    GraphicsSystem() = default;
    GraphicsSystem(const GraphicsSystem&) = delete;
    GraphicsSystem& operator=(const GraphicsSystem&) = delete;
    ~GraphicsSystem() override = default;

    const char* GetName() override { return "Graphics"; }
    // Creates the context and everything that needs it; false only without a window.
    bool Initialize(Window* window) override;
    // Gathers, orders and draws the space's drawables, then draws and empties the debug queues.
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Graphics" script table (its functions come with the drawing work).
    void PushLuaTable(Lua::LuaSystem& lua);
    void OnObjectsDestroyed(Core::Game&, Space&) override {}
    // Releases the textures, the one-shot effects and the context.
    void Shutdown() override;

    // Makes the window's context current on this thread; false without a window.
    bool InitContext(Window* window);
    // The new context of the window; never null (failures are fatal).
    Platform::GLContext CreateRenderContext(Platform::WindowHandle dc);

    // Clears the colour buffer, once per frame.
    void Clear();
    void SwapBuffers();
    void SetVSync(bool on);
    // Centres the view on the position (world units), `height` world units high.
    void SetCamera(vec2 position, float height);
    // Follows the client size in pixels; a zero size (minimised) is ignored.
    void Resize(uint32_t width, uint32_t height);
    // Client pixels (y down) to world units (y up). Before the first resize every pixel is the camera.
    vec2 ScreenToWorld(vec2 pixel) const;
    // Creates the bitmap's texture (linear filtering, top row first) and lists the bitmap. The texture
    // stays bound.
    void UploadTexture(const std::shared_ptr<Bitmap>& bitmap);
    // Releases the textures of bitmaps only this list still holds; returns how many.
    uint32_t ReleaseUnusedTextures();
    // Switches programs: Unbind of the current one, Bind of the new one, only when they differ. The
    // batched shapes of the old program are drawn first.
    void UseProgram(Shaders::Program& program);
    // Draws the batched shapes now. Code that draws without the batch, or changes the blend state, the
    // projection or a texture the batch may use, calls this first.
    void FlushQuads();
    const QuadBatch& GetBatch() const { return batch; }
    QuadBatch& GetBatch() { return batch; }

    // Loads "Fonts/font.png" (a 16 by 16 grid of cells, byte 16 * row + column) and fills the glyph table.
    void LoadFont();
    // Draws the unit quad (0, 0) to (1, -1), textured with the rectangle of the bitmap: a quad vertex v
    // lands at position + R(rotation) (scale * (v - pivot)). Uploads the bitmap on its first draw. Drawn at
    // once when called alone; inside an update, text or overlay it joins the batch.
    void DrawSprite(const vec2& position, const vec2& pivot, const vec2& scale,
                    const std::shared_ptr<Bitmap>& texture, const UVRect& uv, const vec4& colour,
                    float rotation);
    // Draws the glyphs of the text now, up to its terminating zero: a cell is one text unit, glyphs advance
    // 0.75 to the right, a line feed goes one unit down, a carriage return back to the origin's x. The
    // layout is scaled, rotated about the position and moved there.
    void DrawText(const vec2& position, const vec2& origin, const char* text, float rotation,
                  const vec2& scale, const vec4& colour);
    // A one-shot burst of `count` particles at the position that flies apart, changes hue and fades; the
    // per-space updates advance, draw and finally remove it.
    void SpawnParticles(const vec2& position, const vec4& colour, int32_t count, float minSpeed,
                        float maxSpeed, float size, float life, float fade);
    // A 1 by 1 white bitmap, uploaded on first use: the texture of particle systems without their own.
    const std::shared_ptr<Bitmap>& PlainWhiteTexture();

    // Text at the world position, one world unit per cell, unrotated, drawn at once.
    void DebugDrawText(const vec2& position, const char* text, const vec4& colour);
    // Queues the shaft and the two head strokes of an arrow.
    void DebugDrawArrow(const vec2& from, const vec2& to, const vec4& colour);
    // Draws the queues; the caller makes the debug program current and empties them.
    void DrawDebugSquares();
    void DrawDebugCircles();
    void DrawDebugLines();
    // Queues the bars of the profile tree along the bottom of the view and draws their names.
    void DrawProfiler(const std::vector<Debug::ProfileNode>& nodes);
    // One row of the overlay for `children` and, recursively, the rows above it.
    void DrawProfileNodes(const std::vector<Debug::ProfileNode>& nodes, const vec2& corner, const vec2& size,
                          const std::vector<int32_t>& children, double total);

    uint32_t GetScreenWidth() const { return screenWidth; }
    uint32_t GetScreenHeight() const { return screenHeight; }
    vec2 GetCamera() const { return camera; }
    float GetViewHeight() const { return viewHeight; }
    bool GetVSync() const { return vsync != 0; }
    Shaders::Program* GetCurrentProgram() const { return currentProgram; }
    const std::vector<std::shared_ptr<Bitmap>>& GetTextures() const { return textures; }
    const std::shared_ptr<Bitmap>& GetFont() const { return font; }
    const UVRect& GetGlyph(unsigned char byte) const { return glyphs[byte]; }
    // The largest viewport the renderer takes (GL_MAX_VIEWPORT_DIMS); 0 before Initialize.
    int32_t GetMaxViewportWidth() const { return maxViewport[0]; }
    int32_t GetMaxViewportHeight() const { return maxViewport[1]; }

private:
    std::vector<std::shared_ptr<Bitmap>> textures; // every bitmap whose texture this system created
    std::shared_ptr<Bitmap> font;
    UVRect glyphs[256] = {}; // the font cell of each byte value
    Platform::WindowHandle deviceContext = nullptr;
    Platform::GLContext renderContext = nullptr;
    uint32_t screenWidth = 0;  // pixels
    uint32_t screenHeight = 0; // pixels
    float viewHeight = 20.0f;  // world units
    float aspect = 1.0f;       // screenHeight / screenWidth
    uint8_t vsync = 1;
    int32_t maxViewport[2] = {0, 0};
    void* lastFrame = nullptr; // the GLsync fence after the last swap, until the next swap waited for it

public:
    Shaders::RenderProgram textureProgram;
    Shaders::RenderProgram debugProgram;

private:
    vec2 camera;
    Shaders::Program* currentProgram = nullptr;

public:
    std::vector<DebugSquare> debugSquares;
    std::vector<DebugCircle> debugCircles;
    std::vector<DebugLine> debugLines;
    std::vector<std::unique_ptr<Particles::ParticleSystem>> oneShotEffects;

private:
    std::shared_ptr<Bitmap> plainWhite;

    // Collects shapes while it lives; the outermost one draws them when it ends.
    class Batching
    {
    public:
        explicit Batching(GraphicsSystem& system) : graphics(system) { ++graphics.batchDepth; }
        Batching(const Batching&) = delete;
        Batching& operator=(const Batching&) = delete;
        ~Batching()
        {
            if (--graphics.batchDepth == 0)
                graphics.FlushQuads();
        }

    private:
        GraphicsSystem& graphics;
    };

    // Makes the batch's run the texture program with this bitmap, uploading it first if need be.
    void UseTextured(const std::shared_ptr<Bitmap>& texture);

    QuadBatch batch;
    int batchDepth = 0;
};
} // namespace Graphics
