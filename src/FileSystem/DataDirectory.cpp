#include "FileSystem/FileSystem.h"

#include "Debug/Logger.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace FileSystem
{
void EnterDataDirectory()
{
    if (chdir("Data") != 0)
    {
        int code = errno;
        Debug::GetLogger().Fatal<Debug::Exception>("AssetManager", "Failed to change working directory: (" +
                                                                       std::to_string(code) + ")");
    }
}

std::string GetCurrentDirectory()
{
    // The C library sizes the buffer itself, so a path of any length the system allows comes whole.
    char* path = getcwd(nullptr, 0);
    if (path == nullptr)
        return std::string();
    std::string result(path);
    std::free(path);
    return result;
}
} // namespace FileSystem
