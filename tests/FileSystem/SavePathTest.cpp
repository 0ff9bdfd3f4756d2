/*
 * Checks which path GetSavePath returns, which folders it makes and what it logs when it fails.
 * The tests steer it through XDG_DATA_HOME, with HOME as the fallback. A test body runs in a child
 * process that exits with its number of failed checks, and the parent expects zero. Changes to the
 * environment and to the cached path end with that child.
 */
#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

// The save path is cached for the whole process, so every case runs in a process of its own.
namespace
{
namespace fs = std::filesystem;
using TestSupport::LogCapture;
using TestSupport::TempDirectory;

// Counted by hand, since a failed gtest expectation inside the child would not reach the parent.
int failures = 0;

void Check(bool condition, const std::string& what)
{
    if (!condition)
    {
        std::cerr << "failed: " << what << std::endl;
        ++failures;
    }
}

template <class Body> void InOwnProcess(Body body)
{
    // An early return from the body still arrives at the exit call, so checks that failed before
    // it count. The body's own objects, such as its temporary folder, are destroyed before that,
    // as std::exit would not unwind them.
    EXPECT_EXIT(
        {
            body();
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SavePathDeathTest, XdgDataHomeFoldersMadeOnce)
{
    InOwnProcess(
        []
        {
            TempDirectory temp;
            fs::path dataHome = temp.Path() / "data" / "home"; // missing: made as the convention asks
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            LogCapture log;
            const char* first = FileSystem::GetSavePath();
            Check(first != nullptr, "a path");
            // Building a std::string from null is undefined, so the body stops here; the check
            // above has recorded the failure.
            if (first == nullptr)
                return;
            Check(std::string(first) == (dataHome / "Marwick" / "Quellstorm" / "Save.lua").string(), first);
            Check(fs::is_directory(dataHome / "Marwick" / "Quellstorm"), "folders made");
            Check(!fs::exists(first), "the save file itself is not made");
            // With the folders gone, a second call that did the work again would bring them back.
            // Their absence and the equal pointer show that the answer came from the cache.
            fs::remove_all(dataHome / "Marwick");
            const char* second = FileSystem::GetSavePath();
            Check(second == first, "the same pointer");
            Check(!fs::exists(dataHome / "Marwick"), "folders made only once");
            Check(log.Lines().empty(), "no message");
        });
}

TEST(SavePathDeathTest, ExistingFoldersAndHomeFallback)
{
    InOwnProcess(
        []
        {
            TempDirectory temp;
            fs::create_directories(temp.Path() / ".local/share/Marwick/Quellstorm");
            // A relative value is passed over, so the lookup moves on to .local/share below HOME.
            setenv("XDG_DATA_HOME", "relative/not/used", 1);
            setenv("HOME", temp.Path().c_str(), 1);
            const char* path = FileSystem::GetSavePath();
            Check(path != nullptr, "a path");
            if (path != nullptr)
                Check(std::string(path) ==
                          (temp.Path() / ".local/share/Marwick/Quellstorm/Save.lua").string(),
                      path);
        });
}

TEST(SavePathDeathTest, NoDataFolderWarnsAndTriesAgain)
{
    InOwnProcess(
        []
        {
            TempDirectory temp;
            unsetenv("XDG_DATA_HOME");
            unsetenv("HOME");
            LogCapture log;
            Check(FileSystem::GetSavePath() == nullptr, "no path without a folder");
            Check(log.Count("FileSystem", Debug::Level::Warning, "Failed to get AppData save path") == 1,
                  "warned");
            setenv("HOME", "not/absolute", 1);
            Check(FileSystem::GetSavePath() == nullptr, "no path with a relative home");
            // A folder name that is not text in the locale is no folder either.
            setlocale(LC_CTYPE, "C.UTF-8");
            // The byte 0xFF does not occur in UTF-8. HOME is still relative here, so the fallback
            // cannot help either.
            setenv("XDG_DATA_HOME", (temp.Path().string() + "/\xFF").c_str(), 1);
            Check(FileSystem::GetSavePath() == nullptr, "no path for a name that does not convert");
            // The log keeps adding up: one warning for the unset variables, one for the relative
            // home and one for this name.
            Check(log.Count("FileSystem", Debug::Level::Warning, "Failed to get AppData save path") == 3,
                  "warned");
            // Success here shows that a failure is not cached.
            setenv("XDG_DATA_HOME", temp.Path().c_str(), 1);
            Check(FileSystem::GetSavePath() != nullptr, "the next call tries again");
        });
}

TEST(SavePathDeathTest, FolderThatCannotBeMadeWarns)
{
    InOwnProcess(
        []
        {
            TempDirectory temp;
            // The data folder itself exists, so it is the step of making the game's folders that
            // fails, with its own message.
            temp.Write("Marwick", "a file where the folder goes");
            setenv("XDG_DATA_HOME", temp.Path().c_str(), 1);
            LogCapture log;
            Check(FileSystem::GetSavePath() == nullptr, "no path");
            Check(log.Count("FileSystem", Debug::Level::Warning, "Failed to create save file directory") == 1,
                  "warned");

            temp.Write("plain", "a file");
            // Here the data folder cannot be made because its parent is a file, which is reported
            // as a missing save path instead.
            setenv("XDG_DATA_HOME", (temp.Path() / "plain" / "below").c_str(), 1);
            Check(FileSystem::GetSavePath() == nullptr, "no path below a file");
            Check(log.Count("FileSystem", Debug::Level::Warning, "Failed to get AppData save path") == 1,
                  "warned");
        });
}
} // namespace
