/*
 * Turns the calling thread's return addresses into readable text, one line per frame. The raw
 * addresses come from backtrace; leading frames that belong to the capture itself are dropped,
 * then the number the caller asked to skip, and the rest are named through dladdr and the C++
 * demangler.
 */
#include "Platform/StackTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace Platform
{
namespace
{
// Frames of this function and of a sanitizer's interceptor of backtrace come first; they are not the
// caller's.
bool IsCaptureFrame(void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return false;
    // A return address lies inside the function, so the start of its enclosing symbol is compared,
    // not the address itself.
    if (info.dli_saddr == reinterpret_cast<void*>(&CaptureStackTrace))
        return true;
    return info.dli_fname != nullptr && (std::strstr(info.dli_fname, "libasan") != nullptr ||
                                         std::strstr(info.dli_fname, "libubsan") != nullptr);
}
} // namespace

std::string CaptureStackTrace(int skip, int maxFrames)
{
    constexpr int kOwnFrames = 4;
    // The extra room makes up for dropped frames: with skip 2 and maxFrames 10, 16 slots are
    // captured.
    const int capacity = kOwnFrames + skip + maxFrames;
    std::unique_ptr<void*[]> frames(new (std::nothrow) void*[capacity]);
    if (!frames)
        return "<Failed to create stack trace: No memory>";
    int count = backtrace(frames.get(), capacity);

    int first = 0;
    while (first < count && first < kOwnFrames && IsCaptureFrame(frames[first]))
        ++first;
    first += skip;

    std::string text;
    for (int i = first; i < count && i < first + maxFrames; ++i)
    {
        void* address = frames[i];
        Dl_info info{};
        std::string name;
        if (dladdr(address, &info) != 0 && info.dli_sname != nullptr)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            // The demangler allocates with malloc, and the name was copied above; freeing null
            // does nothing.
            std::free(demangled);
        }
        else
        {
            char buffer[512];
            const char* module = info.dli_fname != nullptr ? info.dli_fname : "??";
            auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
            // Subtracting the load base gives an offset that stays the same wherever the module is
            // loaded.
            std::snprintf(buffer, sizeof buffer, "%s+0x%zx", module,
                          static_cast<size_t>(reinterpret_cast<uintptr_t>(address) - base));
            name = buffer;
        }
        text += "at: ";
        text += name;
        text += '\n';
    }
    return text;
}
} // namespace Platform
