#pragma once

#include <cstdint>

namespace Lua
{
// One coroutine of a Script component.
struct ScriptCoroutine
{
    int32_t threadRef = 0;            // registry reference of the Lua thread; valid when greater than 0
    double waitTime = 0.0;            // seconds to wait before the next resume
    double elapsed = 0.0;             // seconds of space time since creation or since the last wait began
    const void* threadHint = nullptr; // the thread's address at the last resume; only ever prefetched
};
} // namespace Lua
