#pragma once

class Space;
class Window;

namespace Lua
{
class LuaSystem;
}

namespace Core
{
class Game;

// The interface of the five engine systems. The game calls Initialize when it adds a system,
// RegisterLua once at the start of the loop, Update once per space per frame, OnObjectsDestroyed
// after a space swept its destroyed objects, and Shutdown at the end of the run.
class System
{
public:
    virtual ~System() {}
    virtual const char* GetName() = 0;
    // False is fatal for the game.
    virtual bool Initialize(Window* window) = 0;
    // dt: the space's scaled frame time, time: the space's clock, now: the frame's steady-clock
    // reading; all in seconds.
    virtual void Update(Game& game, Space& space, double dt, double time, double now) = 0;
    virtual void RegisterLua(Lua::LuaSystem& lua) = 0;
    virtual void OnObjectsDestroyed(Game& game, Space& space) = 0;
    virtual void Shutdown() = 0;
};
} // namespace Core
