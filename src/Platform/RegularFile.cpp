/*
 * Turns a path into a descriptor known to be a regular file; each failure after the open closes
 * the descriptor, so the caller owns one only on success.
 */
#include "Platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
int OpenRegularFile(const char* path, bool write, struct stat& status, int& error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer (or reader) that may never come.
    int flags = (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(path, flags, 0666);
    if (fd < 0)
    {
        error = errno;
        return -1;
    }
    if (fstat(fd, &status) != 0)
    {
        // The code is saved before close, which may set errno itself.
        error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile;
        close(fd);
        return -1;
    }
    // O_NONBLOCK served only the open; the other status flags are read first and kept.
    int fileFlags = fcntl(fd, F_GETFL);
    if (fileFlags == -1 || fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) == -1)
    {
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace Platform
