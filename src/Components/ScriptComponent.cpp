/*
 * Runs a script file as coroutines that share one environment table. SetScriptFile loads the chunk
 * and passes it to SpawnCoroutine, which gives it a new Lua thread, sets the environment as its
 * _ENV and adds it to the list; a spawn that finds no environment builds one through
 * CreateEnvironment. Nothing is resumed here. Threads, environment and variables are held through
 * registry references, so Cleanup has to run with the Lua state before the record is destroyed.
 */
#include "Components/ScriptComponent.h"

#include "Components/PushComponent.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Lua/LoadFile.h"
#include "Lua/StackHelpers.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Components
{
// A destructor has no Lua state to release references with, so it can only report them.
ScriptComponent::~ScriptComponent()
{
    if (HoldsReferences())
        Debug::LogError("LuaSystem", "Script component was not cleaned up!");
}

bool ScriptComponent::HoldsReferences() const
{
    return !coroutines.empty() || envRef.Get() > 0 || varsRef.Get() > 0;
}

bool ScriptComponent::SetScriptFile(lua_State* L, const char* path)
{
    int top = lua_gettop(L);
    luaL_checkstack(L, 4, nullptr);
    // Variables alone do not count as a script: a table set before the first file survives and is
    // copied into the new environment.
    if (!coroutines.empty() || envRef.Get() >= 1)
    {
        Debug::LogMessage("LuaSystem", Debug::Level::Warning, "Replacing existing script component");
        Cleanup(L);
    }
    if (Lua::LoadFile(L, FileSystem::ContentPath(path).c_str(), nullptr) != LUA_OK)
    {
        const char* message = lua_tostring(L, -1);
        std::string text = "Failed to load script \"" + std::string(path) + "\": " + (message ? message : "");
        Debug::LogError("LuaSystem", text.c_str());
        lua_settop(L, top);
        return false;
    }
    bool spawned = SpawnCoroutine(L, 0);
    lua_settop(L, top);
    source = path;
    scopeName = nullptr;
    return spawned;
}

bool ScriptComponent::SpawnCoroutine(lua_State* L, int argumentCount)
{
    luaL_checkstack(L, 1, nullptr);
    // luaL_ref pops the thread, which puts the function and its arguments back on top for
    // lua_xmove. The reference also keeps the thread from being collected. Spawn(f, a, b) moves
    // three values, with f at index 1.
    lua_State* thread = lua_newthread(L);
    int threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_xmove(L, thread, argumentCount + 1);

    if (envRef.Get() != 0)
    {
        luaL_checkstack(thread, 2, nullptr);
        if (lua_rawgeti(thread, LUA_REGISTRYINDEX, envRef.Get()) != LUA_TTABLE)
        {
            std::string text =
                "Script component has invalid environment " + std::string(luaL_typename(thread, -1));
            Debug::LogError("LuaSystem", text.c_str());
            // The refused thread is dropped with its function and arguments.
            luaL_unref(L, LUA_REGISTRYINDEX, threadRef);
            return false;
        }
    }
    else
    {
        CreateEnvironment(thread);
    }

    // The function's _ENV upvalue, if it has one, becomes the environment (for every closure sharing it).
    luaL_checkstack(thread, 1, nullptr);
    // The environment is on top of the thread's stack here, from either branch. lua_setupvalue
    // pops it; without an _ENV it is popped below, so only the function and its arguments remain
    // for the first resume.
    bool found = false;
    for (int i = 1;; ++i)
    {
        const char* name = lua_getupvalue(thread, 1, i);
        if (name == nullptr)
            break;
        lua_pop(thread, 1);
        if (std::strcmp(name, "_ENV") == 0)
        {
            lua_setupvalue(thread, 1, i);
            found = true;
            break;
        }
    }
    if (!found)
        lua_pop(thread, 1);

    coroutines.push_back(Lua::ScriptCoroutine{Lua::RegistryRef(threadRef), 0.0, 0.0});
    return true;
}

void ScriptComponent::CreateEnvironment(lua_State* T)
{
    luaL_checkstack(T, 3, nullptr);
    if (envRef.Get() != 0)
    {
        Debug::LogMessage("LuaSystem", Debug::Level::Warning, "Overwriting script component environment");
        envRef.Release(T);
    }
    // Copied first: GameObject::PushLua and Space::PushLua may allocate, and nothing below reads the record
    // until the reference is stored.
    GameObjectHandle ownerHandle = owner;
    int32_t vars = varsRef.Get();

    lua_createtable(T, 0, 4);
    int env = lua_gettop(T);
    // The fields are set raw and the metatable last, so that nothing a script put into the shared
    // "EnvMeta" can run (or fail) here, where no protected call may be around.
    ownerHandle.Get().PushLua(T);
    lua_setfield(T, env, "GameObject");
    ownerHandle.space->PushLua(T);
    lua_setfield(T, env, "Space");

    lua_pushvalue(T, env);
    lua_pushcclosure(T, &ScriptComponent::DoFile, 1);
    lua_setfield(T, env, "dofile");

    Handle self = ownerHandle.Get().GetComponent(Script);
    Lua::PushComponent(T, ownerHandle.space, Script, self);
    // One copy goes into the Spawn closure, the other becomes the Script field.
    lua_pushvalue(T, -1);
    lua_pushcclosure(T, &ScriptComponent::Spawn, 1);
    lua_setfield(T, env, "Spawn");
    lua_setfield(T, env, "Script");

    // PushInputTable takes the top of the stack as the environment, so nothing may lie above it.
    PushInputTable(T);
    lua_setfield(T, env, "Input");

    // Copied after the built-in fields, so a variable named Input takes the place of the table
    // above.
    if (vars > 0)
    {
        lua_rawgeti(T, LUA_REGISTRYINDEX, vars);
        if (lua_type(T, -1) == LUA_TTABLE)
            Lua::CopyTable(T, -1, env);
        lua_pop(T, 1);
    }
    luaL_getmetatable(T, "EnvMeta");
    lua_setmetatable(T, env);

    // luaL_ref pops this copy; the environment itself stays on T for the caller.
    lua_pushvalue(T, env);
    envRef.Reset(luaL_ref(T, LUA_REGISTRYINDEX));
}

void ScriptComponent::Cleanup(lua_State* L)
{
    // The releases come before clear, which would drop the list while the registry still held the
    // threads.
    for (Lua::ScriptCoroutine& coroutine : coroutines)
        coroutine.threadRef.Release(L);
    envRef.Release(L);
    varsRef.Release(L);
    coroutines.clear();
    source.clear();
    scopeName = nullptr;
}
} // namespace Components
