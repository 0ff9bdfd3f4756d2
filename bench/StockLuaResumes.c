/* The bare resumes of ScriptWaitBench in a stock C build of the same Lua sources: errors and yields
   both leave through _longjmp there. */
#include "StockLuaResumes.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <stdlib.h>
#include <time.h>

static char waitMarker;

/* The engine's wait(): the seconds and a marker, yielded. */
static int Wait(lua_State* L)
{
    lua_Number seconds = luaL_optnumber(L, 1, 0.0);
    lua_pushnumber(L, seconds);
    lua_pushlightuserdata(L, &waitMarker);
    return lua_yield(L, 2);
}

static int CompareDoubles(const void* a, const void* b)
{
    double x = *(const double*)a;
    double y = *(const double*)b;
    return (x > y) - (x < y);
}

double StockLuaMedianResumeFrame(const char* scriptPath, int threadCount, int frames, double frameTime)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "wait", Wait);

    lua_State** threads = malloc(sizeof(lua_State*) * (size_t)threadCount);
    double* durations = malloc(sizeof(double) * (size_t)frames);
    for (int i = 0; i < threadCount; ++i)
    {
        threads[i] = lua_newthread(L);
        luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_loadfilex(threads[i], scriptPath, NULL);
    }
    for (int frame = 0; frame < frames; ++frame)
    {
        struct timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int i = 0; i < threadCount; ++i)
        {
            lua_State* thread = threads[i];
            int nargs = 0;
            if (lua_gettop(thread) == 0)
            {
                lua_pushnumber(thread, frameTime);
                lua_pushnumber(thread, 0.0);
                lua_pushnumber(thread, 0.0);
                nargs = 3;
            }
            lua_resume(thread, NULL, nargs);
            lua_settop(thread, 0);
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        durations[frame] =
            (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
    }
    qsort(durations, (size_t)frames, sizeof(double), CompareDoubles);
    double median = durations[frames / 2];
    free(durations);
    free(threads);
    lua_close(L);
    return median;
}
