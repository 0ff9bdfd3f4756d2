#include "FileSystem/FileSystem.h"

#include "Debug/Logger.h"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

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
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return std::string();
    return std::string(buffer.data());
}
} // namespace FileSystem
