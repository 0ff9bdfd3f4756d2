/*
 * Thin forwards into Game's members, so callers need only its forward declaration.
 */
#include "Core/GameServices.h"

#include "Core/Game.h"

namespace Core
{
lua_State* GetLuaState(Game& game)
{
    return game.lua.GetState();
}

// A reference to the game's own list, not a snapshot.
const std::vector<System*>& GetSystems(Game& game)
{
    return game.systems;
}

void QueueDebugLine(Game& game, const vec2& from, const vec2& to, const vec4& colour)
{
    game.graphics.debugLines.push_back({from, to, colour});
}

void ResetCamera(Game& game)
{
    game.graphics.SetCamera(vec2{0.0f, 0.0f}, 20.0f);
}
} // namespace Core
