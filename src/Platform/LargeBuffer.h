#pragma once

#include <cstddef>

namespace Platform
{
// Asks the kernel to back the whole huge pages inside a freshly allocated, not yet written buffer with huge
// pages, so that filling it takes a few page faults instead of one per 4 KiB. Only a hint: nothing changes
// for buffers smaller than a huge page or where the kernel declines.
void AdviseLargeBuffer(void* data, size_t size);
} // namespace Platform
