#pragma once

#include "Core/vec2.h"
#include "Core/vec4.h"

#include <vector>

struct lua_State;

namespace Core
{
class Game;
class System;

// What the object model takes from the game, without the whole game: the Lua state, the systems
// list, the debug-line queue and the camera reset. Defined with the game, in Game.cpp.

// The game's Lua state; null before the Lua system starts and after it stops.
lua_State* GetLuaState(Game& game);
// The running systems, in update order.
const std::vector<System*>& GetSystems(Game& game);
// Queues a line between two world positions for the next debug pass.
void QueueDebugLine(Game& game, const vec2& from, const vec2& to, const vec4& colour);
// Puts the camera at the origin with a view height of 20 world units, as after a level load.
void ResetCamera(Game& game);
} // namespace Core
