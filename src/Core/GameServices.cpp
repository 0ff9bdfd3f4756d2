#include "Core/GameServices.h"

#include "Core/Game.h"

namespace Core
{
lua_State* GetLuaState(Game& game)
{
    return game.lua.GetState();
}

const std::vector<System*>& GetSystems(Game& game)
{
    return game.systems;
}

std::vector<Graphics::DebugLine>& GetDebugLines(Game& game)
{
    return game.graphics.debugLines;
}

void ResetCamera(Game& game)
{
    game.graphics.SetCamera(vec2{0.0f, 0.0f}, 20.0f);
}
} // namespace Core
