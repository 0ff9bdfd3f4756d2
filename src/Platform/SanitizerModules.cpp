#include "Platform/SanitizerModules.h"

#if defined(__SANITIZE_ADDRESS__)
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>
#endif

namespace Platform
{
#if defined(__SANITIZE_ADDRESS__)
namespace
{
int Collect(dl_phdr_info* info, size_t, void* data)
{
    // Every loaded library: the driver pulls in further ones of its own.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
    return 0;
}
} // namespace

void KeepGraphicsModulesLoaded()
{
    // Mesa loads its driver once to probe it and closes it again before the real load; taking the
    // driver first keeps that probe's allocations attributable too.
    std::vector<std::string> drivers;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"))
        drivers.push_back(std::string(path) + "/swrast_dri.so");
    drivers.push_back("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so");
    drivers.push_back("/usr/lib/dri/swrast_dri.so");
    for (const std::string& driver : drivers)
    {
        if (dlopen(driver.c_str(), RTLD_LAZY | RTLD_NODELETE) != nullptr)
            break;
    }

    std::vector<std::string> modules;
    dl_iterate_phdr(&Collect, &modules);
    for (const std::string& module : modules)
    {
        // Taking a reference with NODELETE keeps the module mapped after its last dlclose.
        dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
#else
void KeepGraphicsModulesLoaded() {}
#endif
} // namespace Platform
