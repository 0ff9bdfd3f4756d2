/*
 * Narrows a buffer to its whole 2 MiB pages before advising the kernel.
 */
#include "Platform/LargeBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace Platform
{
void AdviseLargeBuffer(void* data, size_t size)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(1) << 21;
    // Rounds the start up and the end down: 5 MiB starting at 1 MiB advises 2 to 6 MiB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
} // namespace Platform
