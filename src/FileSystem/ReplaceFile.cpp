#include "FileSystem/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace FileSystem
{
namespace
{
bool WriteAll(int fd, const std::string& content)
{
    size_t done = 0;
    while (done < content.size())
    {
        ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced changes nothing about the result.
void SyncFolder(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}
} // namespace

bool ReplaceFile(const std::string& path, const std::string& content, int& error, bool& opened)
{
    // A name of its own per write, so that two runs saving at once never share a half-written file.
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    opened = fd >= 0;
    if (!opened)
    {
        error = errno;
        return false;
    }
    bool ok = WriteAll(fd, content) && fsync(fd) == 0;
    if (!ok)
        error = errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        unlink(name.data());
        return false;
    }
    SyncFolder(path);
    return true;
}
} // namespace FileSystem
