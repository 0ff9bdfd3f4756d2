/* Shared by the C++ benchmark and the C file built against the stock C Lua. */
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    /* Runs the script on `threadCount` threads of a stock C Lua, resuming each once per frame with the
       three values the engine passes, and returns the median frame in microseconds. */
    double StockLuaMedianResumeFrame(const char* scriptPath, int threadCount, int frames, double frameTime);

#ifdef __cplusplus
}
#endif
