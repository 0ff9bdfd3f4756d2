#include "Objects/ChunkCache.h"

#include "lauxlib.h"
#include "lua.h"

namespace ChunkCache
{
bool enabled = true;

namespace
{
// The registry key of the table of chunks; only its address matters.
const char registryKey = 0;
// Open scopes; loop thread only, like the Lua state.
int depth = 0;
// Whether the tree has kept a chunk in a table of its own yet: a table left by a tree that failed is
// never read.
bool tableOwned = false;
} // namespace

Scope::Scope()
{
    if (depth++ == 0)
        tableOwned = false;
}

Scope::~Scope()
{
    --depth;
}

void Scope::Close(lua_State* L)
{
    if (depth != 1 || !tableOwned)
        return;
    luaL_checkstack(L, 1, nullptr);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &registryKey);
    tableOwned = false;
}

bool Push(lua_State* L, const std::string& path)
{
    if (depth == 0 || !tableOwned)
        return false;
    luaL_checkstack(L, 2, nullptr);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &registryKey);
    lua_pushlstring(L, path.data(), path.size());
    if (lua_rawget(L, -2) != LUA_TFUNCTION)
    {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

void Store(lua_State* L, const std::string& path)
{
    if (depth == 0 || !enabled)
        return;
    luaL_checkstack(L, 3, nullptr);
    if (!tableOwned)
    {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &registryKey);
        tableOwned = true;
    }
    else
    {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &registryKey);
    }
    lua_pushlstring(L, path.data(), path.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
} // namespace ChunkCache
