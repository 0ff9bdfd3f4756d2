/*
 * Opens a descriptor through Platform first, then wraps it in a stdio stream that takes it over.
 */
#include "FileSystem/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem
{
std::FILE* OpenRegularFile(const char* path, const char* mode, int& error)
{
    struct stat status;
    int fd = Platform::OpenRegularFile(path, mode[0] == 'w', status, error);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = fdopen(fd, mode);
    if (stream == nullptr)
    {
        // Saved before close, which may overwrite errno; a failed fdopen leaves the descriptor
        // open.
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
