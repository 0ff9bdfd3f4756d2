#pragma once

#include "Core/System.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace Lua
{
struct ScriptCoroutine;

// A yield of `wait`: the thread that yielded and its seconds.
struct YieldedWait
{
    const lua_State* thread = nullptr;
    double seconds = 0.0;
};

// Owns the program's one Lua state and runs the script coroutines of every space.
class LuaSystem : public Core::System
{
public:
    ~LuaSystem() override {}

    const char* GetName() override { return "Lua"; }
    // Creates the state with the ten standard libraries and the engine's globals; the window is ignored.
    bool Initialize(Window* window) override;
    // Resumes the coroutines of the space's Script components in priority order, unless it is paused.
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    // Sets __registry and registers the "Script" and "EnvMeta" metatables; `lua` must be this system.
    void RegisterLua(LuaSystem& lua) override;
    // Releases the script resources of the space's Script components marked as destroyed.
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override;

    // Resumes one coroutine with the space's dt and time and the clock reading (seconds). Returns 0 when it
    // finished, 1 when it waits, any other value when it failed. Only `record` is read and written, never
    // the list it came from: a script that runs may move or empty that list, so the caller passes a copy
    // and writes it back where the record lies afterwards. `resumed`, when given, receives the address of
    // the thread, which identifies the coroutine until the next Lua allocation.
    int32_t ResumeCoroutine(ScriptCoroutine& record, double dt, double time, double now,
                            const void** resumed = nullptr);

    // The state's allocation function; the user value is the system.
    static void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize);
    // Runs the finalizers waiting in the state under protected full collections, logging each error
    // text once, so that closing the state has none left to run.
    static void RunPendingFinalizers(lua_State* L);
    // The state's panic function: a fatal error with the message and its traceback.
    static int Panic(lua_State* L);

    // The identity of the value that `wait` yields beside its seconds.
    static void* WaitMarker();
    // Noted by `wait` just before it yields its seconds and the marker, so that the resume that receives
    // the yield knows it without reading the thread's stack. Cleared before every resume.
    static inline YieldedWait yieldedWait;

    lua_State* GetState() const { return state; }

    lua_State* state = nullptr; // null until Initialize and after Shutdown
};
} // namespace Lua
