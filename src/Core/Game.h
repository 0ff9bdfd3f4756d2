#pragma once

#include "Audio/AudioSystem.h"
#include "Core/GameSettings.h"
#include "Graphics/GraphicsSystem.h"
#include "Input/InputSystem.h"
#include "Lua/LuaSystem.h"
#include "Objects/Space.h"
#include "Physics/PhysicsSystem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class Window;

namespace Core
{
// Owns the five systems and the root space, and runs the main loop on one or two threads.
class Game
{
public:
    Game(Window* window, const GameSettings& settings);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The whole run; returns 0.
    int Run();
    // Initialises the system and appends it; a failed initialisation is fatal.
    void AddSystem(System& system, Window* window);
    // The body of the loop thread.
    void MainLoop();
    // One frame's system updates, system by system and space by space in priority order.
    void UpdateSystems(double frameTime, double now);
    // Only the input system's event processing changes the game pause.
    void SetPaused(bool paused);
    // Destroys every child space at once and reloads the configured level into the root.
    void RestartLevel();
    const char* GetLevelPath() const { return settings.level.c_str(); }
    // Registers the "Space", "Transform" and "GameObject" script types in the Lua state.
    void RegisterScriptTypes();
    // Builds the "Game" script table and its globals.
    void Lua_Push();

    Input::InputSystem input;
    Lua::LuaSystem lua;
    Physics::PhysicsSystem physics;
    Graphics::GraphicsSystem graphics;
    Audio::AudioSystem audio;
    Space rootSpace;
    bool debugDraw = false;
    GameSettings settings;
    std::atomic<bool> running{false};
    uint64_t frameCount = 0;
    std::vector<System*> systems;
    std::thread loopThread;
    Window* window = nullptr;
    bool paused = false;

    // Tests observe each system update (system, space, dt, time); empty in the game.
    std::function<void(System&, Space&, double, double)> updateObserver;
    // Tests observe the shutdown order; empty in the game.
    std::function<void(System&)> shutdownObserver;

private:
    bool RunFrame(std::vector<double>& history, double& previous);
    void EndLoop();
};
} // namespace Core
