/*
 * Runs FileSystem::ListDirectory on a fixture folder in the source tree and on a folder written
 * afresh for the test. A pattern goes in and bare names come out; the part before the last
 * separator picks the folder, and the last component is matched against its entries. The tables
 * compare sorted results, so the order in which a directory is read plays no part. A pattern that
 * fits nothing, a missing folder and a null pattern are all expected to give an empty list.
 */
#include <gtest/gtest.h>

#include "FileSystem/FileSystem.h"
#include "Support/TempDirectory.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::string kListing = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Lua/Listing";

// Strings compare byte by byte, so capitals come before small letters and the expected lists must
// be written that way: "Sub" stands ahead of "notes".
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(ListDirectory, MatchesTheLastComponent)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        std::string pattern;
        bool includeDirectories;
        Names expected;
    } cases[] = {
        {kListing + "/*", true, {"Alpha.txt", "Beta.txt", "Gamma.lua", "NoDot", "Sub"}},
        {kListing + "/*", false, {"Alpha.txt", "Beta.txt", "Gamma.lua", "NoDot"}},
        // "*.*" matches every name, those without a dot too, as on Windows.
        {kListing + "/*.*", true, {"Alpha.txt", "Beta.txt", "Gamma.lua", "NoDot", "Sub"}},
        {kListing + "/*.txt", true, {"Alpha.txt", "Beta.txt"}},
        {kListing + "/?eta.*", true, {"Beta.txt"}},
        {kListing + "/Sub", true, {"Sub"}},
        {kListing + "/Sub", false, {}},
        {kListing + "/Sub/*", true, {"Keep.txt"}},
        {kListing + "/*.png", true, {}},
        {kListing + "/Missing/*", true, {}},
        {kListing + "/", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(FileSystem::ListDirectory(c.pattern.c_str(), c.includeDirectories)), c.expected)
            << c.pattern << " " << c.includeDirectories;
}

TEST(ListDirectory, NeverListsDotEntries)
{
    // Taken as plain text, ".*" fits both "." and "..", so the listing has to drop them by itself.
    for (const std::string& name : FileSystem::ListDirectory((kListing + "/.*").c_str(), true))
    {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
}

namespace
{
using TestSupport::ScopedWorkingDirectory;
using TestSupport::TempDirectory;

// A folder with two files, a subfolder and a file in the subfolder.
struct Listing : ::testing::Test
{
    Listing()
    {
        // Levels and Sub come into being through the paths of the files. Inner.lvl lies one level
        // down to show that a listing of Levels does not descend.
        temp.Write("Levels/Arena.lvl", "");
        temp.Write("Levels/notes", "");
        temp.Write("Levels/Sub/Inner.lvl", "");
    }
    TempDirectory temp;
};

struct PatternCase
{
    const char* pattern;
    bool directories;
    std::vector<std::string> names;
};

TEST_F(Listing, PatternsRelativeToTheWorkingDirectory)
{
    // Relative patterns resolve against the working directory of the process, so this object has
    // to live until the last lookup.
    ScopedWorkingDirectory cwd(temp.Path());
    // Without a wildcard, "Levels" names the folder itself and is found when directories are asked
    // for. "Levels/" has an empty last component, which fits no name.
    const PatternCase cases[] = {
        {"Levels/*", false, {"Arena.lvl", "notes"}},
        {"Levels/*", true, {"Arena.lvl", "Sub", "notes"}},
        {"Levels/*.*", true, {"Arena.lvl", "Sub", "notes"}}, // every name, as on Windows
        {"Levels/*.lvl", false, {"Arena.lvl"}},
        {"Levels\\*.lvl", false, {"Arena.lvl"}}, // content written on Windows
        {"Levels/A?ena.*", false, {"Arena.lvl"}},
        {"Levels/[A]rena.lvl", false, {"Arena.lvl"}},
        {"Levels/Sub/*", false, {"Inner.lvl"}},
        {"Levels", true, {"Levels"}},
        {"Levels", false, {}},
        {"Levels/", true, {}},
        {"Levels/*.png", true, {}},
        {"Missing/*", true, {}},
        {"Levels/Arena.lvl/*", true, {}},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(Sorted(FileSystem::ListDirectory(c.pattern, c.directories)), c.names) << c.pattern;
    EXPECT_TRUE(FileSystem::ListDirectory(nullptr, true).empty());
}

TEST_F(Listing, AbsolutePatternsGiveBareNames)
{
    std::string pattern = (temp.Path() / "Levels" / "*").string();
    EXPECT_EQ(Sorted(FileSystem::ListDirectory(pattern.c_str(), true)),
              (std::vector<std::string>{"Arena.lvl", "Sub", "notes"}));
    // The content of the root differs between machines, so the test asks for one entry instead of
    // a full list.
    std::vector<std::string> root = FileSystem::ListDirectory("/*", true);
    EXPECT_NE(std::find(root.begin(), root.end(), "tmp"), root.end());
    for (const std::string& name : root)
    {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
}

TEST_F(Listing, LinkedFolderCountsAsAFolder)
{
    // Link has to vanish together with Sub when directories are left out; a check of the link
    // itself, not of its target, would leave it in the list.
    std::filesystem::create_directory_symlink(temp.Path() / "Levels" / "Sub",
                                              temp.Path() / "Levels" / "Link");
    std::string pattern = (temp.Path() / "Levels" / "*").string();
    EXPECT_EQ(Sorted(FileSystem::ListDirectory(pattern.c_str(), false)),
              (std::vector<std::string>{"Arena.lvl", "notes"}));
}
} // namespace
