/*
 * Runs the game from the set-up of the remaining systems to their shutdown, all on the one thread
 * that calls MainLoop. Each frame first destroys marked spaces and loads pending levels, then
 * takes in the input, updates the systems, deletes destroyed objects and shows the picture. The
 * running flag, which scripts and other threads may clear, is tested between frames and once more
 * after the input events.
 */
#include "Assets/AssetManager.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Lua/ProtectedCall.h"
#include "Platform/WindowConstants.h"

#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

namespace Core
{
namespace
{
constexpr double kSixtieth = 1.0 / 60.0;
constexpr size_t kHistoryLength = 60;
// Limits a paused game to about 15 frames per second.
constexpr auto kPausedSleep = std::chrono::milliseconds(66);

// Seconds on a clock that never goes back. Its starting point is arbitrary, so only differences
// between readings mean anything.
double ReadClock()
{
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count()) *
           1e-9;
}

// Applies `call` to each direct child of the root, reading the next sibling first.
template <class Call> void ForEachChild(Space& root, Call call)
{
    for (Space* child = root.firstChild.get(); child != nullptr;)
    {
        // Read before the call, so the walk can go on even if the call destroys the child.
        Space* next = child->nextSibling.get();
        call(*child);
        child = next;
    }
}

// Whether the space or any space below it is marked for destruction. Marks at every depth are
// honoured, so that a marked space never goes on updating and drawing.
bool AnyMarked(const Space& space)
{
    // An explicit stack instead of recursion; it starts with the root, so a mark on the root
    // itself counts too.
    std::vector<const Space*> pending{&space};
    while (!pending.empty())
    {
        const Space* next = pending.back();
        pending.pop_back();
        if (next->destroyRequested)
            return true;
        for (const Space* child = next->firstChild.get(); child != nullptr; child = child->nextSibling.get())
            pending.push_back(child);
    }
    return false;
}
} // namespace

void Game::MainLoop()
{
    if (window == nullptr)
        Debug::LogMessage("Game", Debug::Level::Warning, "Game does not have a window");
    // The order of these calls is the update order, after input: physics, lua, audio, graphics.
    // EndLoop shuts down in reverse.
    AddSystem(physics, window);
    AddSystem(lua, window);
    AddSystem(audio, window);
    AddSystem(graphics, window);

    RegisterScriptTypes();
    for (System* system : systems)
        system->RegisterLua(lua);
    Lua_Push();
    graphics.SetVSync(settings.vsync);

    if (window != nullptr)
    {
        // Kept in the saved style, so that leaving fullscreen restores a visible window.
        window->style |= Platform::Style::Visible;
        Platform::UpdateWindow(window->handle);
        Platform::ShowWindow(window->handle, Platform::Show::Show);
        Platform::SetForegroundWindow(window->handle);
        Platform::BringWindowToTop(window->handle);
    }

    rootSpace.levelPath = settings.level;
    // Nothing is loaded here; the first frame finds the request and loads the level.
    rootSpace.loadRequested = true;

    // One sixtieth in the past, so the first frame gets an ordinary frame time. The history is
    // filled with the same value, so the average starts at 60 FPS.
    double previous = ReadClock() - kSixtieth;
    std::vector<double> history(kHistoryLength, kSixtieth);
    while (running.load())
    {
        if (!RunFrame(history, previous))
            break;
    }
    EndLoop();
}

// Returns false when the loop must end at once; such a frame is not shown and its destroyed
// objects are left to EndLoop.
bool Game::RunFrame(std::vector<double>& history, double& previous)
{
    // Taken before this frame's root scope opens, so the profile drawn below does not include the
    // current frame.
    std::vector<Debug::ProfileNode> nodes = Debug::Profiler::TakeFrame();
    Debug::ProfileScope root("Root");

    double now = ReadClock();
    double frameTime = now - previous;
    // The oldest entry leaves before the newest goes in at the front, which keeps the history at
    // 60 entries.
    if (history.size() >= kHistoryLength)
        history.pop_back();
    history.insert(history.begin(), frameTime);
    ++frameCount;

    if (AnyMarked(rootSpace))
    {
        Debug::ProfileScope scope("Destroy Spaces");
        // The frame's own calls into Lua run protected: a failing finalizer there is logged.
        Lua::ProtectedCall(lua.GetState(), "Lua error while destroying spaces: ",
                           [this](lua_State*) { rootSpace.DestroyMarkedSpaces(*this); });
    }

    // The root or any space below it waits for a load.
    if (rootSpace.IsLoadPending())
    {
        Debug::ProfileScope scope("Load Level");
        // Bitmaps the new level loads again are found in the cache and keep their textures; the others
        // lose their last reference when the holds are released.
        AssetManager::PurgeExpiredBitmaps();
        {
            std::vector<std::shared_ptr<Graphics::Bitmap>> held = AssetManager::HoldLiveBitmaps();
            Lua::ProtectedCall(lua.GetState(), "Lua error while loading levels: ",
                               [this](lua_State*) { rootSpace.LoadPendingLevels(*this); });
        }
        // Must follow the block above, whose end drops the held references.
        graphics.ReleaseUnusedTextures();
        // The updates of a loading frame get a fixed step; the history keeps the measured time.
        frameTime = kSixtieth;
    }

    graphics.Clear();

    // With two threads, Run pumps the messages on the calling thread instead.
    if (!settings.multithreaded && settings.pumpMessages)
        input.PumpMessages(true);

    // Clearing before the swap hands an empty buffer to the inbound side, while this frame gets
    // what has arrived since the last swap.
    input.frame.Clear();
    input.frame.Swap(input.inbound);
    input.ProcessEvents(*this);
    // A stop seen here skips the updates. One requested by a script during the updates lets the
    // frame finish, and MainLoop's condition then ends the loop.
    if (!running.load())
    {
        input.DrainFrameQueue();
        return false;
    }

    UpdateSystems(frameTime, now);

    input.DrainFrameQueue();

    if (input.closeRequested)
    {
        running.exchange(false);
        return false;
    }

    if (debugDraw)
    {
        {
            Debug::ProfileScope scope("Debug Draw Transforms");
            rootSpace.DebugDrawTransforms(*this);
        }
        graphics.DrawProfiler(nodes);
        double sum = std::accumulate(history.begin(), history.end(), 0.0);
        char text[64];
        // Frames divided by their total time: 60 entries of 0.02 s add up to 1.2 s and give
        // 50.000.
        std::snprintf(text, sizeof text, "FPS: %.3f", static_cast<double>(history.size()) / sum);
        graphics.DebugDrawText(graphics.ScreenToWorld({0.0f, 0.0f}), text, {0.0f, 0.0f, 0.0f, 1.0f});
    }

    Lua::ProtectedCall(lua.GetState(), "Lua error while deleting destroyed objects: ",
                       [this](lua_State*)
                       {
                           ForEachChild(rootSpace, [this](Space& child)
                                        { child.DeleteDestroyedObjectsRecursive(*this); });
                           rootSpace.DeleteDestroyedObjects(*this);
                       });

    graphics.SwapBuffers();
    // Frame time runs from start to start, so the buffer swap and the paused sleep count towards
    // the next frame.
    previous = now;
    if (paused)
        std::this_thread::sleep_for(kPausedSleep);
    return true;
}

void Game::UpdateSystems(double frameTime, double now)
{
    std::vector<Space*> order = rootSpace.GetSpacesByPriority();
    // All clocks advance before the first system runs. With a frame time of 0.02 and a time scale
    // of 0.5, dt is 0.01. A paused space's clock stands still, but the systems are still called
    // for it.
    for (Space* space : order)
    {
        if (space->paused)
            continue;
        space->dt = frameTime * space->timeScale;
        space->time += space->dt;
    }
    // Systems form the outer loop, so one system finishes all spaces before the next system
    // starts.
    for (System* system : systems)
    {
        for (Space* space : order)
        {
            if (updateObserver)
                updateObserver(*system, *space, space->dt, space->time);
            system->Update(*this, *space, space->dt, space->time, now);
        }
    }
}

// The spaces go first, children before the root, because their destruction still needs the Lua
// state and the game's systems.
void Game::EndLoop()
{
    ForEachChild(rootSpace, [](Space& child) { child.destroyRequested = true; });
    Lua::ProtectedCall(lua.GetState(), "Lua error while destroying spaces: ",
                       [this](lua_State*)
                       {
                           rootSpace.DestroyMarkedSpaces(*this);
                           rootSpace.DestroyNow(*this);
                       });

    for (auto it = systems.rbegin(); it != systems.rend(); ++it)
    {
        if (shutdownObserver)
            shutdownObserver(**it);
        (*it)->Shutdown();
    }
}
} // namespace Core
