#pragma once

// The process-wide pseudo-random generator with the Windows C runtime's sequence and range,
// so that a seed gives the same values on every platform.
namespace Platform
{
constexpr int kRandMax = 32767;

// srand: sets the generator's state.
void SeedRandom(unsigned int seed);
// rand: the next value, 0 to kRandMax.
int Rand();
} // namespace Platform
