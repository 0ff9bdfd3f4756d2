#pragma once

#include "Lua/RegistryRef.h"

#include <cstdint>

namespace Lua
{
// One coroutine of a Script component.
struct ScriptCoroutine
{
    RegistryRef threadRef; // the Lua thread; valid when greater than 0
    double waitTime = 0.0; // seconds to wait before the next resume
    double elapsed = 0.0;  // seconds of space time since creation or since the last wait began
    // The thread's address at the last resume: prefetched, and matched by the walk to know an entry it
    // wrote itself; never dereferenced.
    const void* threadHint = nullptr;

    // A copy to work on while the script runs: it names the same thread, which this record still holds.
    ScriptCoroutine Snapshot() const { return {RegistryRef(threadRef.Get()), waitTime, elapsed, threadHint}; }
};
} // namespace Lua
