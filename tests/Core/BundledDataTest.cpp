// The game on the bundled Data folder: the first level loads from archetype files and its scripts run.
#include "Support/SoundFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(BundledData, StartLevelLoadsAndItsScriptsRun)
{
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "800", "--height", "600"}, QS_SOURCE_DIR,
        {"SDL_VIDEODRIVER=offscreen"}, 6000, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    for (const char* line : {"Pulse.lua started on Centre\n", "Spin.lua started on Left\n",
                             "Spin.lua started on Right\n", "Spin.lua started on Top\n",
                             "Jukebox.lua playing Sounds/Music.ogg\n", "Chime.lua started on Chime\n"})
    {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    EXPECT_EQ(result.output.find("[Warning]"), std::string::npos) << result.output;
}

// The same level with OpenAL writing its output to a file: the music loop sounds from the start.
TEST(BundledData, StartLevelPlaysItsMusic)
{
    TestSupport::TempDirectory folder;
    const std::string output = (folder.Path() / "out.wav").string();
    const std::string config = (folder.Path() / "wave.conf").string();
    std::ofstream(config) << "[general]\ndrivers = wave\nhrtf = false\n[wave]\nfile = " << output << "\n";
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "320", "--height", "240"}, QS_SOURCE_DIR,
        {"SDL_VIDEODRIVER=offscreen", "ALSOFT_CONF=" + config}, 6000, 15);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("[Error]"), std::string::npos) << result.errors;
    TestSupport::Recording recording = TestSupport::ReadRecording(output);
    std::vector<TestSupport::Span> bursts = TestSupport::FindBursts(recording, 0.005f, 0.05);
    ASSERT_FALSE(bursts.empty());
    EXPECT_GT(bursts.front().Seconds(recording.rate), 1.5) << "the music plays without a break";
}
