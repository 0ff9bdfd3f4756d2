#include "FileSystem/FileSystem.h"

#include "Debug/Logger.h"
#include "FileSystem/TextConversion.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace FileSystem
{
namespace
{
// The user's roaming data folder: $XDG_DATA_HOME when set and absolute, else $HOME/.local/share.
bool DataHome(std::string& out)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
    {
        out = dataHome;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    out = std::string(home) + "/.local/share";
    return true;
}

// Creates the folder and any missing parents, private to the user as that folder's convention asks.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool MakeSaveFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}
} // namespace

const char* GetSavePath()
{
    static std::mutex mutex;
    static std::string cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (!cache.empty())
        return cache.c_str();

    std::string path;
    std::wstring check;
    // The path must be text: a folder name that is not valid in the locale counts as no folder.
    if (!DataHome(path) || !TryToWideString(path.c_str(), check) || !MakeFolders(path))
    {
        Debug::LogMessage("FileSystem", Debug::Level::Warning, "Failed to get AppData save path");
        return nullptr;
    }
    for (const char* folder : {"/Marwick", "/Quellstorm"})
    {
        path += folder;
        if (!MakeSaveFolder(path))
        {
            Debug::LogMessage("FileSystem", Debug::Level::Warning, "Failed to create save file directory");
            return nullptr;
        }
    }
    cache = path + "/Save.lua";
    return cache.c_str();
}
} // namespace FileSystem
