#include "Platform/Random.h"

#include <atomic>
#include <cstdint>

namespace Platform
{
namespace
{
// The Windows runtime keeps this state per thread; one process-wide state serves here, since only the
// loop thread draws once the game runs.
std::atomic<uint32_t> state{1};
} // namespace

void SeedRandom(unsigned int seed)
{
    state.store(seed, std::memory_order_relaxed);
}

int Rand()
{
    uint32_t s = state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    state.store(s, std::memory_order_relaxed);
    return static_cast<int>((s >> 16) & 0x7FFF);
}
} // namespace Platform
