/* The peer of ScriptWaitBench in a stock C build of the same Lua sources (errors and yields both leave
   through _longjmp there): each thread runs the script's chunk in an environment of its own, shaped like
   an engine script's (its six named fields, a metatable whose __index is the globals), so that `wait` is
   looked up through the environment and the globals as in the engine. */
#define _POSIX_C_SOURCE 199309L /* clock_gettime */

#include "StockLuaResumes.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <stdlib.h>
#include <time.h>

/* Owns one Lua state and a malloc'd array of its threads; the threads belong to the state and go
   with lua_close. */
struct StockLua
{
    lua_State* L;
    lua_State** threads;
    int threadCount;
};

/* Only its address is used, as a light userdata. */
static char waitMarker;

/* The engine's wait(): the seconds and a marker, yielded. */
static int Wait(lua_State* L)
{
    lua_Number seconds = luaL_optnumber(L, 1, 0.0);
    lua_pushnumber(L, seconds);
    lua_pushlightuserdata(L, &waitMarker);
    return lua_yield(L, 2);
}

/* A table like an engine script's environment: the fields GameObject, Space, dofile, Spawn, Script and
   Input (placeholders here), falling through to the globals through the shared metatable "EnvMeta". */
static void PushEnvironment(lua_State* L)
{
    static const char* const fields[] = {"GameObject", "Space", "dofile", "Spawn", "Script", "Input"};
    lua_createtable(L, 0, 4);
    for (int i = 0; i < 6; ++i)
    {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, fields[i]);
    }
    luaL_getmetatable(L, "EnvMeta");
    lua_setmetatable(L, -2);
}

StockLua* StockLuaOpen(const char* scriptPath, int threadCount)
{
    StockLua* stock = malloc(sizeof(StockLua));
    stock->L = luaL_newstate();
    luaL_openlibs(stock->L);
    lua_register(stock->L, "wait", Wait);
    luaL_newmetatable(stock->L, "EnvMeta");
    lua_pushglobaltable(stock->L);
    lua_setfield(stock->L, -2, "__index");
    lua_pop(stock->L, 1);
    stock->threads = malloc(sizeof(lua_State*) * (size_t)threadCount);
    stock->threadCount = threadCount;
    for (int i = 0; i < threadCount; ++i)
    {
        stock->threads[i] = lua_newthread(stock->L);
        luaL_ref(stock->L, LUA_REGISTRYINDEX);
        luaL_loadfilex(stock->threads[i], scriptPath, NULL);
        PushEnvironment(stock->threads[i]);
        lua_setupvalue(stock->threads[i], 1, 1); /* the chunk's _ENV */
    }
    return stock;
}

double StockLuaResumeAll(StockLua* stock, double frameTime)
{
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 0; i < stock->threadCount; ++i)
    {
        lua_State* thread = stock->threads[i];
        int nargs = 0;
        /* The loaded chunk still on the stack means a first resume, which takes no arguments.
           Later the stack is empty, and the three numbers become the results of wait(). */
        if (lua_gettop(thread) == 0)
        {
            lua_pushnumber(thread, frameTime);
            lua_pushnumber(thread, 0.0);
            lua_pushnumber(thread, 0.0);
            nargs = 3;
        }
        lua_resume(thread, NULL, nargs);
        /* Drops the yielded pair, so the next call finds the stack empty. */
        lua_settop(thread, 0);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The nanosecond difference may be negative: 1.9 s to 2.1 s gives 1000000 - 800000 = 200000. */
    return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

void StockLuaClose(StockLua* stock)
{
    lua_close(stock->L);
    free(stock->threads);
    free(stock);
}
