#include "Lua/LuaSystem.h"

#include "Components/ScriptComponent.h"
#include "Debug/Logger.h"
#include "Lua/LuaSystemLua.h"
#include "Lua/SaveFile.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace Lua
{
namespace
{
// Only its address matters: no script value can be a light userdata holding it.
const char waitMarker = 0;
} // namespace

void* LuaSystem::WaitMarker()
{
    return const_cast<char*>(&waitMarker);
}

bool LuaSystem::Initialize(Window*)
{
    if (state != nullptr)
        Debug::FatalError("LuaSystem", "Lua system already initialised");
    state = lua_newstate(&LuaSystem::Allocate, this);
    if (state == nullptr)
        Debug::FatalError("LuaSystem", "Failed to start lua system");
    lua_atpanic(state, &LuaSystem::Panic);

    // base, package, coroutine, table, io, os, string, math, utf8, debug: none removed or restricted.
    luaL_openlibs(state);

    lua_pushcfunction(state, &Wait);
    lua_pushvalue(state, -1);
    lua_setglobal(state, "wait");
    lua_setglobal(state, "Wait");

    lua_getglobal(state, "os");
    PushSaveFileTable(state);
    lua_setfield(state, -2, "SaveFile");
    lua_pop(state, 1);

    lua_pushcfunction(state, &GetFilesInDirectory);
    lua_setglobal(state, "GetFilesInDirectory");
    return true;
}

void LuaSystem::RegisterLua(LuaSystem& lua)
{
    if (&lua != this)
        Debug::FatalError("LuaSystem", "Tried to initialise a lua system with another lua system!");
    lua_pushvalue(state, LUA_REGISTRYINDEX);
    lua_setglobal(state, "__registry");
    Components::ScriptComponent::RegisterLua(state);
}

void LuaSystem::Shutdown()
{
    if (state != nullptr)
    {
        RunPendingFinalizers(state);
        lua_close(state);
    }
    state = nullptr;
}

namespace
{
int CollectFully(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
} // namespace

void LuaSystem::RunPendingFinalizers(lua_State* L)
{
    // The close would run every pending finalizer unprotected, leaving each failure's error value on the
    // stack. Protected full collections run them first: a failed one stops at its error, and the next
    // goes on from there, until one completes without an error.
    constexpr int32_t kMaxErrors = 10000000;
    std::unordered_set<std::string> logged;
    int32_t errors = 0;
    lua_settop(L, 0);
    while (errors < kMaxErrors)
    {
        lua_pushcfunction(L, CollectFully);
        if (lua_pcall(L, 0, 0, 0) == LUA_OK)
            break;
        ++errors;
        const char* message = lua_tostring(L, -1);
        std::string text = message != nullptr ? message : "(error object is not a string)";
        if (logged.insert(text).second)
            Debug::LogError("LuaSystem", ("Lua error in finalizer at shutdown: " + text).c_str());
        lua_settop(L, 0);
    }
    if (errors > 1)
    {
        std::string text = std::to_string(errors) + " finalizer errors at shutdown";
        Debug::LogError("LuaSystem", text.c_str());
    }
}

void* LuaSystem::Allocate(void*, void* block, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        std::free(block);
        return nullptr;
    }
    // On failure the old block stays valid and Lua raises its memory error.
    return std::realloc(block, newSize);
}

int LuaSystem::Panic(lua_State* L)
{
    // The message is read without metamethods: nothing here may raise another Lua error.
    if (lua_checkstack(L, 1))
        luaL_traceback(L, L, lua_tostring(L, -1), 0);
    const char* text = lua_tostring(L, -1);
    Debug::FatalError("LuaSystem", text != nullptr ? text : "");
}
} // namespace Lua
