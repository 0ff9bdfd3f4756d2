// The game on the bundled Data folder: the title screen loads from archetype files and its scripts run.
#include "Support/SoundFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(BundledData, StartLevelLoadsAndItsScriptsRun)
{
    TestSupport::TempDirectory save;
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "800", "--height", "600"}, QS_SOURCE_DIR,
        {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + save.Path().string()}, 6000, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    for (const char* line : {"Title screen\n", "Best: 0\n"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    EXPECT_EQ(result.output.find("[Warning]"), std::string::npos) << result.output;
}

// The play level on its own: the director, the ship and the rocks start without an error or a warning.
TEST(BundledData, PlayLevelStartsWithoutErrors)
{
    TestSupport::TempDirectory save;
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "800", "--height", "600", "--level",
         "Levels/Play.lvl"},
        QS_SOURCE_DIR, {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + save.Path().string()}, 6000, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("Play level started\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    EXPECT_EQ(result.output.find("[Warning]"), std::string::npos) << result.output;
}

// The title screen with OpenAL writing its output to a file: the music loop sounds from the start.
TEST(BundledData, StartLevelPlaysItsMusic)
{
    TestSupport::TempDirectory folder;
    const std::string output = (folder.Path() / "out.wav").string();
    const std::string config = (folder.Path() / "wave.conf").string();
    std::ofstream(config) << "[general]\ndrivers = wave\nhrtf = false\n[wave]\nfile = " << output << "\n";
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "320", "--height", "240"}, QS_SOURCE_DIR,
        {"SDL_VIDEODRIVER=offscreen", "ALSOFT_CONF=" + config, "XDG_DATA_HOME=" + folder.Path().string()},
        6000, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    TestSupport::Recording recording = TestSupport::ReadRecording(output);
    std::vector<TestSupport::Span> bursts = TestSupport::FindBursts(recording, 0.005f, 0.05);
    ASSERT_FALSE(bursts.empty());
    EXPECT_GT(bursts.front().Seconds(recording.rate), 1.5) << "the music plays without a break";
}
