// The game on the bundled Data folder: the first level loads from archetype files and its scripts run.
#include "Support/Subprocess.h"

#include <gtest/gtest.h>

#include <string>

TEST(BundledData, StartLevelLoadsAndItsScriptsRun)
{
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "800", "--height", "600"}, QS_SOURCE_DIR,
        {"SDL_VIDEODRIVER=offscreen"}, 2500, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    for (const char* line : {"Pulse.lua started on Centre\n", "Spin.lua started on Left\n",
                             "Spin.lua started on Right\n", "Spin.lua started on Top\n"})
    {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    EXPECT_EQ(result.output.find("[Warning]"), std::string::npos) << result.output;
}
