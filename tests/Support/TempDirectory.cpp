/*
 * Creates temporary folders and switches the process-wide working directory for a scope. The
 * process id and a counter keep folder names apart between running processes and within one. Both
 * destructors ignore errors, since an exception leaving them would end the process.
 */
#include "Support/TempDirectory.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace TestSupport
{
namespace
{
std::atomic<int> counter{0};
}

TempDirectory::TempDirectory()
{
    path = std::filesystem::temp_directory_path() /
           ("qs-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempDirectory::~TempDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void TempDirectory::Write(const std::string& relative, const std::string& content) const
{
    std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& directory)
    : previous(std::filesystem::current_path())
{
    std::filesystem::current_path(directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}
} // namespace TestSupport
