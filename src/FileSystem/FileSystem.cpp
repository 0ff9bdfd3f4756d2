#include "FileSystem/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace FileSystem
{
namespace
{
bool IsDirectory(const std::string& folder, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return false;
    // Links count by what they point to, as on Windows for links to folders.
    struct stat info
    {
    };
    std::string path = folder + "/" + entry->d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::string ContentPath(const char* path)
{
    std::string converted(path != nullptr ? path : "");
    std::replace(converted.begin(), converted.end(), '\\', '/');
    return converted;
}

std::vector<std::string> ListDirectory(const char* pattern, bool includeDirectories)
{
    std::vector<std::string> names;
    if (pattern == nullptr)
        return names;

    // Wildcards are matched on the last component only; the folder before it is opened as it stands.
    // A pattern is a content path, so '\\' separates too.
    std::string text = ContentPath(pattern);
    std::string folder = ".";
    std::string namePattern = text;
    size_t slash = text.find_last_of('/');
    if (slash != std::string::npos)
    {
        folder = slash == 0 ? "/" : text.substr(0, slash);
        namePattern = text.substr(slash + 1);
    }
    if (namePattern.empty())
        return names;
    // On Windows "*.*" matches every name, those without a dot included. Windows also matches names
    // without regard to case; fnmatch here is case-sensitive.
    bool matchAll = namePattern == "*.*";

    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (const dirent* entry = readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Windows patterns have no escapes.
        if (!matchAll && fnmatch(namePattern.c_str(), entry->d_name, FNM_NOESCAPE) != 0)
            continue;
        if (!includeDirectories && IsDirectory(folder, entry))
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(directory);
    return names;
}
} // namespace FileSystem
