#include "Lua/LuaSystem.h"

#include "Debug/Logger.h"
#include "Lua/ScriptCoroutine.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>

namespace Lua
{
void LuaSystem::Update(Core::Game&, Space&, double, double, double) {}

void LuaSystem::OnObjectsDestroyed(Core::Game&, Space&) {}

int32_t LuaSystem::ResumeCoroutine(ScriptCoroutine& record, double dt, double time, double now,
                                   const void** resumed)
{
    if (record.threadRef <= 0)
    {
        Debug::LogError(
            "LuaSystem",
            ("Coroutine had an invalid thread index: " + std::to_string(record.threadRef)).c_str());
        return 2;
    }
    record.elapsed += dt;
    if (record.waitTime > record.elapsed)
        return 1;

    lua_State* L = state;
    luaL_checkstack(L, 1, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.threadRef);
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
        // Suspended in a wait: these become the results of the wait call.
        luaL_checkstack(thread, 3, nullptr);
        lua_pushnumber(thread, record.elapsed);
        lua_pushnumber(thread, time);
        lua_pushnumber(thread, now);
        nargs = 3;
    }
    else
    {
        nargs = height - 1; // the function at index 1 receives the values above it
    }

    int status = lua_resume(thread, nullptr, nargs);
    if (status == LUA_YIELD)
    {
        if (lua_gettop(thread) >= 2 && lua_touserdata(thread, -1) == WaitMarker() &&
            lua_islightuserdata(thread, -1))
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
} // namespace Lua
