/* Shared by the C++ benchmark and the C file built against the stock C Lua. */
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct StockLua StockLua;

    /* A stock C Lua state with `threadCount` threads, each running the script, and the engine's wait(). */
    StockLua* StockLuaOpen(const char* scriptPath, int threadCount);
    /* Resumes every thread once with the three values the engine passes; returns the microseconds taken. */
    double StockLuaResumeAll(StockLua* stock, double frameTime);
    void StockLuaClose(StockLua* stock);

#ifdef __cplusplus
}
#endif
