#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace TestSupport
{
// The kinds of file that exist but are no regular files.
enum class SpecialKind
{
    Fifo,   // a FIFO nobody writes to
    Device, // a symbolic link to /dev/zero, which reads without end
    Folder,
};

struct SpecialFile
{
    const char* name;
    SpecialKind kind;
    const char* reason; // why it is not opened, as the engine says it
};

inline constexpr SpecialFile kSpecialFiles[] = {
    {"a FIFO", SpecialKind::Fifo, "Not a regular file"},
    {"a device", SpecialKind::Device, "Not a regular file"},
    {"a folder", SpecialKind::Folder, "Is a directory"},
};

// Makes the special file at the path (its folders first), replacing what is there, and removes it at the
// end. A reader left waiting on a FIFO is let go every few seconds (the FIFO is opened for writing and
// closed again, an end of file), so a test that would block fails instead of hanging.
class ScopedSpecialFile
{
public:
    ScopedSpecialFile(const std::filesystem::path& path, SpecialKind kind);
    ~ScopedSpecialFile();
    ScopedSpecialFile(const ScopedSpecialFile&) = delete;
    ScopedSpecialFile& operator=(const ScopedSpecialFile&) = delete;

private:
    std::filesystem::path path;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread release;
};
} // namespace TestSupport
