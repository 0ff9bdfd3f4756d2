#pragma once

#include "Core/System.h"
#include "Debug/Profiler.h"

#include <vector>

namespace Graphics
{
// Draws every space, holds the camera and presents the frame.
class GraphicsSystem : public Core::System
{
public:
    const char* GetName() override { return "Graphics"; }
    // False without a window.
    bool Initialize(Window* window) override;
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Graphics" script table (its functions come with the drawing work).
    void PushLuaTable(Lua::LuaSystem& lua);
    void OnObjectsDestroyed(Core::Game&, Space&) override {}
    void Shutdown() override;

    // Clears the colour buffer, once per frame.
    void Clear();
    void SwapBuffers();
    void SetVSync(bool on);
    // Releases the textures of bitmaps that nothing uses any more.
    void ReleaseUnusedTextures();
    // The profile overlay of the last frame's tree.
    void DrawProfiler(const std::vector<Debug::ProfileNode>& nodes);
    // Text in world coordinates, drawn at once. Colour components from 0 to 1.
    void DebugDrawText(const char* text, float x, float y, float r, float g, float b, float a);
    // Screen pixels (y down) to world units (y up).
    void ScreenToWorld(float screenX, float screenY, float& worldX, float& worldY) const;
    // Follows the window's client size in pixels.
    void Resize(int width, int height);

private:
    Window* window = nullptr;
};
} // namespace Graphics
