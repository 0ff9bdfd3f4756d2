#pragma once

#include "Debug/Logger.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The engine reads these inputs from files: each input is written to one file of this process in shared
// memory (or the temporary folder), rewritten for every input.
inline const std::string& WriteInputFile(const uint8_t* data, size_t size, const char* name)
{
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm/") : std::string("/tmp/")) + "qs-fuzz-" +
        name + "-" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
    return path;
}

// The Warnings logged since the caller last set the count to 0; the first call attaches the counter.
inline uint64_t& WarningCount()
{
    static uint64_t count = 0;
    static bool attached = false;
    if (!attached)
    {
        Debug::GetLogger().Attach([](const std::string&, int32_t, const std::string&) { ++count; },
                                  Debug::Level::Warning);
        attached = true;
    }
    return count;
}
