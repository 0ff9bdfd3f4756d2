#include "Graphics/GraphicsSystem.h"

namespace Graphics
{
bool GraphicsSystem::Initialize(Window* gameWindow)
{
    window = gameWindow;
    return window != nullptr;
}

void GraphicsSystem::Update(Core::Game&, Space&, double, double, double)
{
}

void GraphicsSystem::RegisterLua(Lua::LuaSystem&)
{
}

void GraphicsSystem::Shutdown()
{
    window = nullptr;
}

void GraphicsSystem::Clear()
{
}

void GraphicsSystem::SwapBuffers()
{
}

void GraphicsSystem::SetVSync(bool)
{
}

void GraphicsSystem::ReleaseUnusedTextures()
{
}

void GraphicsSystem::DrawProfiler(const std::vector<Debug::ProfileNode>&)
{
}

void GraphicsSystem::DebugDrawText(const char*, float, float, float, float, float, float)
{
}

void GraphicsSystem::ScreenToWorld(float screenX, float screenY, float& worldX, float& worldY) const
{
    worldX = screenX;
    worldY = screenY;
}

void GraphicsSystem::Resize(int, int)
{
}
} // namespace Graphics
