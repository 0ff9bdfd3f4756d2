/*
 * Starts and ends a run and changes game-wide state such as the pause and the level. Run prepares
 * the demo, the data directory and the input system in that order, then enters MainLoop on a new
 * thread or on the calling one. The atomic running flag keeps a second run out and ends the
 * message pump.
 */
#include "Core/Game.h"
#include "Core/GameServices.h"

#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Lua/ProtectedCall.h"

namespace Core
{
Game::Game(Window* gameWindow, const GameSettings& gameSettings) : settings(gameSettings), window(gameWindow)
{
}

Game::~Game()
{
    // The flag is cleared before the join, which would otherwise wait on a loop not yet told to
    // stop. Destroying a joinable std::thread terminates the program; if Run has already joined
    // it, joinable is false.
    running.exchange(false);
    if (settings.multithreaded && loopThread.joinable())
        loopThread.join();
}

int Game::Run()
{
    // The exchange tests and sets in one step, so two callers cannot both get past it.
    if (running.exchange(true))
        Debug::FatalError("Game", "Game is already running!");
    Debug::LogMessage("Game", Debug::Level::Debug, "Starting Game...");

    if (settings.replayMode == ReplayRecord || settings.replayMode == ReplayPlay)
    {
        input.replayMode = settings.replayMode;
        // The demo path is relative to the starting directory, so it opens before entering "Data".
        input.OpenDemo(settings.demoFile.c_str());
    }
    FileSystem::EnterDataDirectory();

    frameCount = 0;
    systems.clear();
    // Input is initialised before the loop thread exists, on the same thread that pumps messages
    // below.
    AddSystem(input, window);

    if (settings.multithreaded)
    {
        loopThread = std::thread(&Game::MainLoop, this);
        // Without pumping, Run returns while the loop thread is still going, and the destructor
        // joins it.
        if (settings.pumpMessages)
        {
            while (running.load())
            {
                input.PumpMessages(false);
                // The pump returns for good once the input system has detached it.
                if (input.pumpWindow.load() == nullptr)
                    break;
            }
            loopThread.join();
        }
    }
    else
    {
        MainLoop();
    }
    return 0;
}

void Game::AddSystem(System& system, Window* gameWindow)
{
    if (system.Initialize(gameWindow))
    {
        // Only the address is kept, so the system must outlive its entry in the list.
        systems.push_back(&system);
        return;
    }
    const char* name = system.GetName();
    Debug::GetLogger().Fatal<Debug::Exception>("Game", std::string("Failed to initialise system ") +
                                                           (name != nullptr ? name : "NULL"));
}

void Game::SetPaused(bool value)
{
    if (value == paused)
        return;
    Debug::LogMessage("Core", Debug::Level::Debug, value ? "pausing game" : "Unpausing game");
    paused = value;
}

void Game::RestartLevel()
{
    // Marks the direct children; the root itself stays and is reused.
    for (Space* child = rootSpace.firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->destroyRequested = true;
    // Destroying releases script resources: a failing finalizer there is logged.
    Lua::ProtectedCall(lua.GetState(), "Lua error while restarting the level: ",
                       [this](lua_State*) { rootSpace.DestroyMarkedSpaces(*this); });
    // Set after the old spaces are destroyed. This only records a request; no loading happens in
    // this call.
    rootSpace.levelPath = settings.level;
    rootSpace.loadRequested = true;
}

// The narrow view of the game that the object model takes (Core/GameServices.h).
lua_State* GetLuaState(Game& game)
{
    return game.lua.GetState();
}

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
