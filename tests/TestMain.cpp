#include "Platform/SanitizerModules.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Drawing tests use SDL's offscreen driver: a real Mesa context without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // SDL runs threads of its own; death tests re-execute the binary instead of forking it as it is.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    Platform::KeepGraphicsModulesLoaded();
    return result;
}
