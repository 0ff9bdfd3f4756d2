// Loading a space's level file: the old objects go, the level's objects are built from its table.
#include "Core/GameServices.h"
#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"
#include "Objects/ArchetypeLoader.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>

namespace
{
void LogFailure(const std::string& levelPath, const std::string& reason)
{
    Debug::GetLogger().Log("Space", Debug::Level::Error,
                           "Failed to load level \"" + levelPath + "\": " + reason);
}
} // namespace

bool Space::LoadLevel(Core::Game& game)
{
    loadRequested = false;
    lua_State* L = Core::GetLuaState(game);
    if (L == nullptr)
    {
        LogFailure(levelPath, "no Lua state");
        return false;
    }
    const int top = lua_gettop(L);
    // Outside any protected call: ask for room instead of raising.
    if (lua_checkstack(L, 8) == 0)
        return false;
    lua_pushcfunction(L, Lua::Traceback);
    const int handler = top + 1;
    lua_pushcfunction(L, SpaceCreateObject);
    PushLua(L);
    if (!LoadChunkReadOnly(L, levelPath.c_str()))
    {
        lua_settop(L, top);
        return false;
    }
    LevelFileScope chain(levelPath);

    // The old objects and components are gone before the level runs; child spaces stay.
    objects.DestroyAll();
    DeleteDestroyedObjects(game);

    if (lua_pcall(L, 0, 1, handler) != LUA_OK)
    {
        LogFailure(levelPath, LoaderErrorText(L, -1));
        lua_settop(L, top);
        return false;
    }
    if (lua_type(L, -1) != LUA_TTABLE)
    {
        LogFailure(levelPath, std::string("level table expected, got ") + luaL_typename(L, -1));
        lua_settop(L, top);
        return false;
    }
    if (lua_pcall(L, 2, 0, handler) != LUA_OK)
    {
        LogFailure(levelPath, LoaderErrorText(L, -1));
        lua_settop(L, top);
        return false;
    }
    Core::ResetCamera(game);
    lua_settop(L, top);
    return true;
}
