#include "Lua/LuaSystem.h"

#include "Components/ScriptComponent.h"
#include "Components/SortScriptsByPriority.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Lua/ListCompactor.h"
#include "Lua/ProtectedCall.h"
#include "Lua/ScriptCoroutine.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Lua
{
namespace
{
// Profile scopes keep their names for the whole run, and a component's source may change or go: the
// names are kept here, one per distinct path.
const char* ScopeName(const std::string& source)
{
    static std::unordered_set<std::string> names;
    static const std::string* last = nullptr;
    if (last != nullptr && *last == source)
        return last->c_str();
    last = &*names.insert(source).first;
    return last->c_str();
}

// Whether the registry reference still leads to the thread at that address.
bool RefersTo(lua_State* L, int32_t ref, const void* thread)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    bool same = lua_topointer(L, -1) == thread;
    lua_pop(L, 1);
    return same;
}

// The failure report of a resume, kept out of the walk.
[[gnu::noinline]] void ReportInvalidIndex(int32_t ref)
{
    Debug::LogError("LuaSystem", ("Coroutine had an invalid thread index: " + std::to_string(ref)).c_str());
}

[[gnu::noinline]] int32_t ReportResumeError(lua_State* L, lua_State* thread, int status)
{
    // The message is read without metamethods, so that no second error can arise outside a protected call.
    if (lua_checkstack(thread, 20))
        luaL_traceback(thread, thread, lua_tostring(thread, -1), 0);
    const char* message = lua_tostring(thread, -1);
    std::string text = "Lua error in component coroutine: ";
    text += message != nullptr ? message : "NULL";
    Debug::LogError("LuaSystem", text.c_str());
    lua_pop(thread, 1);
    lua_pop(L, 1);
    return status;
}

// One resume, inlined into the walk.
[[gnu::always_inline]] inline int32_t Resume(lua_State* L, ScriptCoroutine& record, double dt, double time,
                                             double now, const void** resumed, bool mainHasRoom)
{
    if (record.threadRef.Get() <= 0)
    {
        ReportInvalidIndex(record.threadRef.Get());
        return 2;
    }
    record.elapsed += dt;
    if (record.waitTime > record.elapsed)
        return 1;

    if (!mainHasRoom)
        luaL_checkstack(L, 1, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.threadRef.Get());
    lua_State* thread = lua_tothread(L, -1);
    if (thread == nullptr)
    {
        lua_pop(L, 1);
        Debug::LogError("LuaSystem", "Coroutine had an invalid thread type");
        return 2;
    }
    if (resumed != nullptr)
        *resumed = thread;
    // The thread stays on the main stack until the resume returns: the script may release its own
    // registry reference (by replacing its script), and nothing else would keep it from being collected.

    int nargs = 0;
    int height = lua_gettop(thread);
    if (height == 0)
    {
        // Suspended in a wait: these become the results of the wait call. The call's own frame left at
        // least LUA_MINSTACK slots, so there is room for them.
        lua_pushnumber(thread, record.elapsed);
        lua_pushnumber(thread, time);
        lua_pushnumber(thread, now);
        nargs = 3;
    }
    else
    {
        nargs = height - 1; // the function at index 1 receives the values above it
    }

    // Only a wait of this resume counts: a thread alive now is never one that waited earlier and is gone.
    LuaSystem::yieldedWait = {};
    int status = lua_resume(thread, nullptr, nargs);
    if (status == LUA_YIELD && LuaSystem::yieldedWait.thread == thread)
    {
        // Its own wait: the seconds and the marker are all its stack holds.
        record.waitTime = LuaSystem::yieldedWait.seconds;
        record.elapsed = 0.0;
        lua_settop(thread, 0);
        lua_pop(L, 1);
        return 1;
    }
    if (status == LUA_YIELD)
    {
        // Only a light userdata can hold the marker's address.
        if (lua_gettop(thread) >= 2 && lua_touserdata(thread, -1) == LuaSystem::WaitMarker())
        {
            record.waitTime = lua_tonumber(thread, -2);
            record.elapsed = 0.0;
            lua_pop(thread, 2);
            lua_pop(L, 1);
            return 1;
        }
        lua_pushstring(thread, "Cannot yield from outside a coroutine");
        status = LUA_ERRRUN;
    }
    else if (status == LUA_OK)
    {
        lua_pop(L, 1);
        return 0; // its results go with the thread
    }

    return ReportResumeError(L, thread, status);
}
} // namespace

void LuaSystem::Update(Core::Game&, Space& space, double dt, double time, double now)
{
    if (space.paused || state == nullptr)
        return;
    Debug::ProfileScope scope("Lua Scripts");
    auto& store = space.GetStore<Components::ScriptComponent>();
    SortScriptsByPriority(store);

    // One scope per run of resumes of the same script: its node gets the same time as with a scope per
    // resume, without two clock readings for every coroutine.
    std::optional<Debug::ProfileScope> scriptScope;
    const char* scriptScopeName = nullptr;

    // Counts are read again after every step, so components and coroutines added meanwhile are reached in
    // the same pass. Components are not deleted before the sweep, so a position keeps its component.
    // The walk runs protected, so that a failing finalizer at one of the engine's own pushes costs one
    // step only: the walk then goes on after it.
    // Records that end are released at once and their slots closed up as the walk goes (ListCompactor),
    // so a frame in which many coroutines end moves each record once.
    uint32_t i = 0;
    ListCompactor<std::vector<ScriptCoroutine>> walk;
    ScriptCoroutine record;
    const void* thread = nullptr;
    // Whether the record resumed last still lies at the walk's position of the component's list. When not,
    // its component was cleaned up while it ran, which released its reference.
    // A record that the walk wrote after an earlier resume of this very thread is known without asking the
    // registry: records of a new list have no hint until their first resume.
    auto present = [&](const std::vector<ScriptCoroutine>& list)
    {
        size_t j = walk.Next();
        if (j >= list.size() || list[j].threadRef.Get() != record.threadRef.Get())
            return false;
        return thread == nullptr || list[j].threadHint == thread ||
               RefersTo(state, record.threadRef.Get(), thread);
    };
    for (bool done = false; !done;)
    {
        bool ran = ProtectedCall(
            state, "Lua error in component coroutine: ",
            [&](lua_State*)
            {
                // The walk runs in a C function, which starts with LUA_MINSTACK free slots: while the main
                // stack is no higher than here, the resume needs no room check. The height is carried from
                // step to step, since between resumes only balanced pushes happen.
                const int roomyHeight = lua_gettop(state);
                int height = roomyHeight;
                for (; i < store.Count(); ++i)
                {
                    // A component's source changes during the walk only with a cleanup of its coroutine
                    // list (its running coroutine replacing the script), after which the name is read again.
                    // The component keeps the name until its source changes.
                    const char* name = nullptr;
                    for (size_t j = walk.Next(); j < store[i].coroutines.size(); j = walk.Next())
                    {
                        if (name == nullptr)
                        {
                            if (store[i].scopeName == nullptr)
                                store[i].scopeName = ScopeName(store[i].source);
                            name = store[i].scopeName;
                        }
                        if (name != scriptScopeName)
                        {
                            scriptScope.reset();
                            scriptScope.emplace(name);
                            scriptScopeName = name;
                        }
                        // Read once here: nothing runs until the resume.
                        const uint32_t count = store.Count();
                        const std::vector<ScriptCoroutine>& before = store[i].coroutines;
                        // The next coroutine's thread is fetched while this one runs: the threads lie
                        // scattered over the heap. The hint may be stale; a prefetch never faults.
                        if (j + 1 < before.size())
                            __builtin_prefetch(before[j + 1].threadHint);
                        else if (i + 1 < count && !store[i + 1].coroutines.empty())
                            __builtin_prefetch(store[i + 1].coroutines[0].threadHint);
                        // And the coroutine list after that, whose hint is read next time.
                        if (j == 0 && i + 2 < count)
                            __builtin_prefetch(store[i + 2].coroutines.data());

                        // A copy: while the script runs, the store may grow (moving every component) and the
                        // coroutine list may grow or be emptied by the script replacing its own script.
                        record = before[j].Snapshot();
                        thread = nullptr;
                        int32_t result = Resume(state, record, dt, time, now, &thread, height <= roomyHeight);

                        if (int after = lua_gettop(state); after != height)
                        {
                            Debug::LogError("LuaSystem", "Running coroutine did not preserve the lua stack");
                            height = after;
                        }

                        // Found again where it lies now. When it is gone, nothing is written, removed or
                        // released, and the walk moves on (new coroutines at this position run next frame,
                        // so a script that replaces itself at once cannot hold the frame).
                        std::vector<ScriptCoroutine>& list = store[i].coroutines;
                        if (!present(list))
                        {
                            walk.Restart(j + 1);
                            name = nullptr;
                            continue;
                        }
                        if (result == 1)
                        {
                            record.threadHint = thread;
                            list[j] = std::move(record);
                            walk.Keep(list);
                            continue;
                        }
                        list[j].threadRef.Release(state);
                        walk.Remove(list);
                    }
                    walk.Finish(store[i].coroutines);
                }
                done = true;
            });
        if (!ran)
        {
            // The step that failed keeps its record, as it stands in the list, and the walk goes on after it.
            std::vector<ScriptCoroutine>& list = store[i].coroutines;
            if (present(list))
                walk.Keep(list);
            else
                walk.Restart(walk.Next() + 1);
        }
    }
}

void LuaSystem::OnObjectsDestroyed(Core::Game&, Space& space)
{
    if (state == nullptr)
        return;
    for (Components::ScriptComponent& component : space.GetStore<Components::ScriptComponent>())
    {
        if (component.destroyed)
            component.Cleanup(state);
    }
}
int32_t LuaSystem::ResumeCoroutine(ScriptCoroutine& record, double dt, double time, double now,
                                   const void** resumed)
{
    return Resume(state, record, dt, time, now, resumed, false);
}
} // namespace Lua
