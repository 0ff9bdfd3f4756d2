#include "FileSystem/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem
{
std::FILE* OpenRegularFile(const char* path, const char* mode, int& error)
{
    bool write = mode[0] == 'w';
    // Without O_NONBLOCK, opening a FIFO waits for a writer (or reader) that may never come.
    int flags = (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path, flags, 0666);
    if (fd < 0)
    {
        error = errno;
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
    {
        error = errno;
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile;
        close(fd);
        return nullptr;
    }
    int fileFlags = fcntl(fd, F_GETFL);
    if (fileFlags == -1 || fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) == -1)
    {
        error = errno;
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr)
    {
        error = errno;
        close(fd);
    }
    return stream;
}

std::string OpenErrorText(int error)
{
    if (error == kNotRegularFile)
        return "Not a regular file";
    return std::strerror(error);
}
} // namespace FileSystem
