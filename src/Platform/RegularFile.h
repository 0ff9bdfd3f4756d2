#pragma once

struct stat;

namespace Platform
{
// The errno-style code of a file that is there but is not a regular file (a FIFO, a device); a folder
// gives EISDIR.
constexpr int kNotRegularFile = -1;

// Opens a regular file for reading, or for writing (created, truncated), as a blocking descriptor. The
// type is checked on the opened descriptor, and a FIFO is opened without waiting for its other end, so no
// kind of file can block or stream without end. The descriptor, with the file's status in `status`; -1 on
// failure, with the errno value or kNotRegularFile in `error`.
int OpenRegularFile(const char* path, bool write, struct stat& status, int& error);
} // namespace Platform
