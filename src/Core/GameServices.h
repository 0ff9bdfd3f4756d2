#pragma once

#include <vector>

struct lua_State;

namespace Graphics
{
struct DebugLine;
}

namespace Core
{
class Game;
class System;

// What the object model takes from the game, without the whole game: the Lua state, the systems
// list, the debug-line queue and the camera reset.

// The game's Lua state; null before the Lua system starts and after it stops.
lua_State* GetLuaState(Game& game);
// The running systems, in update order.
const std::vector<System*>& GetSystems(Game& game);
// The lines queued for the next debug pass.
std::vector<Graphics::DebugLine>& GetDebugLines(Game& game);
// Puts the camera at the origin with a view height of 20 world units, as after a level load.
void ResetCamera(Game& game);
} // namespace Core
