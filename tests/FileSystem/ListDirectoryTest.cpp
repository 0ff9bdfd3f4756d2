#include <gtest/gtest.h>

#include "FileSystem/FileSystem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const std::string kListing = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Lua/Listing";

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
    for (const std::string& name : FileSystem::ListDirectory((kListing + "/.*").c_str(), true))
    {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
}
