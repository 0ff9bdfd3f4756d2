// 1,000 objects whose scripts wait() every frame, 1,000 frames: the Lua update's cost per frame beside
// the same number of bare lua_resume calls on threads running the same chunk in the same kind of
// environment (its own table falling through to the globals, so `wait` is looked up the same way), in the
// engine's Lua build and in a stock C build of the same Lua sources.
#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Core/GameSettings.h"
#include "Debug/Profiler.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "StockLuaResumes.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr int kObjects = 1000;
constexpr int kFrames = 1000;
constexpr int kBlock = 50;
constexpr double kFrameTime = 1.0 / 60.0;
const char* const kScript = "while true do wait() end\n";

// The median frame in microseconds: steadier than the mean on a shared machine.
double MedianMicroseconds(std::vector<std::chrono::steady_clock::duration> frames)
{
    std::sort(frames.begin(), frames.end());
    return std::chrono::duration<double, std::micro>(frames[frames.size() / 2]).count();
}
} // namespace

int main()
{
    std::filesystem::path script = std::filesystem::temp_directory_path() / "qs_script_wait_bench.lua";
    std::ofstream(script) << kScript;

    Core::Game game(nullptr, Core::GameSettings{});
    game.lua.Initialize(nullptr);
    lua_State* L = game.lua.state;
    for (const char* name : {"Space", "Transform", "GameObject"})
    {
        luaL_newmetatable(L, name);
        lua_pop(L, 1);
    }
    game.systems.push_back(&game.lua);
    game.lua.RegisterLua(game.lua);

    Space& space = game.rootSpace;
    for (int i = 0; i < kObjects; ++i)
    {
        GameObjectHandle object = space.GetObjectFactory().Create();
        Handle handle = object.Get().AddComponent(Components::Script);
        space.GetStore<Components::ScriptComponent>().Get(handle)->SetScriptFile(L, script.string().c_str());
    }

    // Bare: the same chunk on as many threads, resumed with the same three values, yields popped.
    std::vector<lua_State*> threads;
    for (int i = 0; i < kObjects; ++i)
    {
        lua_State* thread = lua_newthread(L);
        luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_loadfilex(thread, script.string().c_str(), nullptr);
        lua_createtable(thread, 0, 4);
        for (const char* field : {"GameObject", "Space", "dofile", "Spawn", "Script", "Input"})
        {
            lua_pushboolean(thread, 1);
            lua_setfield(thread, -2, field);
        }
        luaL_getmetatable(thread, "EnvMeta");
        lua_setmetatable(thread, -2);
        lua_setupvalue(thread, 1, 1); // the chunk's _ENV
        threads.push_back(thread);
    }
    // And the same in the stock C build.
    StockLua* stock = StockLuaOpen(script.string().c_str(), kObjects);

    // The three take turns in blocks of frames, so that all see the same load on a shared machine
    // while each block runs with its own data in the caches.
    std::vector<std::chrono::steady_clock::duration> engine;
    std::vector<std::chrono::steady_clock::duration> bare;
    std::vector<double> stockFrames;
    double now = 0.0;
    for (int block = 0; block < kFrames / kBlock; ++block)
    {
        // The engine: the Lua system's update of the space, once per frame.
        for (int frame = 0; frame < kBlock; ++frame)
        {
            now += kFrameTime;
            space.dt = kFrameTime;
            space.time += kFrameTime;
            auto start = std::chrono::steady_clock::now();
            game.lua.Update(game, space, space.dt, space.time, now);
            engine.push_back(std::chrono::steady_clock::now() - start);
            Debug::Profiler::TakeFrame();
        }
        for (int frame = 0; frame < kBlock; ++frame)
        {
            auto start = std::chrono::steady_clock::now();
            for (lua_State* thread : threads)
            {
                int nargs = 0;
                if (lua_gettop(thread) == 0)
                {
                    lua_pushnumber(thread, kFrameTime);
                    lua_pushnumber(thread, 0.0);
                    lua_pushnumber(thread, 0.0);
                    nargs = 3;
                }
                lua_resume(thread, nullptr, nargs);
                lua_settop(thread, 0);
            }
            bare.push_back(std::chrono::steady_clock::now() - start);
        }
        for (int frame = 0; frame < kBlock; ++frame)
            stockFrames.push_back(StockLuaResumeAll(stock, kFrameTime));
    }
    StockLuaClose(stock);
    std::sort(stockFrames.begin(), stockFrames.end());
    double stockFrame = stockFrames[stockFrames.size() / 2];

    size_t running = space.GetStore<Components::ScriptComponent>()[0].coroutines.size();
    double engineFrame = MedianMicroseconds(engine);
    double bareFrame = MedianMicroseconds(bare);
    // Cleaned up first, so that its log lines come before the figures and the ratio stays last.
    space.DestroyNow(game);
    game.lua.Shutdown();
    std::filesystem::remove(script);
    std::printf("%d scripts waiting every frame, %d frames (coroutines still running per script: %zu)\n",
                kObjects, kFrames, running);
    std::printf("Lua update per frame (median):                %9.1f us\n", engineFrame);
    std::printf("bare lua_resume per frame, engine Lua (median): %9.1f us\n", bareFrame);
    std::printf("bare lua_resume per frame, stock C Lua (median): %9.1f us\n", stockFrame);
    std::printf("Lua update / bare engine resumes:     %6.2f\n", engineFrame / bareFrame);
    std::printf("bare engine resumes / bare C resumes: %6.2f\n", bareFrame / stockFrame);
    std::printf("Lua update / bare C resumes (goal: within 1.5x): %6.2f\n", engineFrame / stockFrame);

    return 0;
}
