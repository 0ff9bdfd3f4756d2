/*
 * Puts a FIFO, a link to /dev/zero or a folder at a path while the object lives. A FIFO also gets
 * a thread, which shares the mutex, condition variable and done flag with the destructor; that one
 * stops and joins it before removing the path.
 */
#include "Support/SpecialFiles.h"

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport
{
ScopedSpecialFile::ScopedSpecialFile(const std::filesystem::path& file, SpecialKind kind) : path(file)
{
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove_all(path);
    switch (kind)
    {
    case SpecialKind::Fifo:
        if (mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
        release = std::thread(
            [this]
            {
                std::unique_lock lock(mutex);
                // The wait gives false after five seconds, which runs the body, and true once done
                // is set, which ends the thread without waiting out the interval.
                while (!ended.wait_for(lock, std::chrono::seconds(5), [this] { return done; }))
                {
                    // Only succeeds while a reader is there.
                    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        close(fd);
                }
            });
        break;
    case SpecialKind::Device:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case SpecialKind::Folder:
        std::filesystem::create_directory(path);
        break;
    }
}

ScopedSpecialFile::~ScopedSpecialFile()
{
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    if (release.joinable())
        release.join();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
} // namespace TestSupport
