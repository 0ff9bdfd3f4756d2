#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Drawing tests use SDL's offscreen driver: a real Mesa context without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
