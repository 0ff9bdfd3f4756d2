#include "Platform/StackTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace Platform
{
std::string CaptureStackTrace(int skip, int maxFrames)
{
    // One more frame for this function itself.
    const int capacity = skip + 1 + maxFrames;
    std::unique_ptr<void*[]> frames(new (std::nothrow) void*[capacity]);
    if (!frames)
        return "<Failed to create stack trace: No memory>";
    int count = backtrace(frames.get(), capacity);

    std::string text;
    for (int i = skip + 1; i < count && i < skip + 1 + maxFrames; ++i)
    {
        void* address = frames[i];
        Dl_info info{};
        std::string name;
        if (dladdr(address, &info) != 0 && info.dli_sname != nullptr)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            std::free(demangled);
        }
        else
        {
            char buffer[512];
            const char* module = info.dli_fname != nullptr ? info.dli_fname : "??";
            auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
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
