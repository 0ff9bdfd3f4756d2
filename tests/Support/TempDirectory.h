#pragma once

#include <filesystem>
#include <string>

namespace TestSupport
{
// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDirectory
{
public:
    TempDirectory();
    ~TempDirectory();
    const std::filesystem::path& Path() const { return path; }
    // Writes a file (creating its folders) relative to the folder.
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path;
};

// Changes the working directory for a scope and restores it.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory);
    ~ScopedWorkingDirectory();

private:
    std::filesystem::path previous;
};
} // namespace TestSupport
