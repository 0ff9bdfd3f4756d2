#include "Platform/SanitizerModules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Drawing tests use SDL's offscreen driver: a real Mesa context without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Every Lua state loads the save file: the tests, and the games and test runs they start, keep theirs
    // in a folder of this run, never in the user's own. Processes started by the run inherit it.
    std::string dataHome;
    if (std::getenv("QS_TEST_DATA_HOME") == nullptr)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qs-data-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
        {
            dataHome = pattern;
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            setenv("QS_TEST_DATA_HOME", dataHome.c_str(), 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    // SDL runs threads of its own; death tests re-execute the binary instead of forking it as it is.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    if (!dataHome.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(dataHome, error);
    }
    Platform::KeepGraphicsModulesLoaded();
    return result;
}
