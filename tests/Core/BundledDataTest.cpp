// The game on the bundled Data folder: the title screen loads from archetype files and its scripts run.
#include "Support/SoundFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The title screen from a demo: Esc and Q alone leave the game running, Ctrl+Q ends it.
TEST(BundledData, TitleEndsTheGameOnCtrlQOnly)
{
    struct Case
    {
        const char* keys; // demo event lines of frame 40
        bool quits;
    };
    const Case cases[] = {
        {"[5] KeyDown (27)\n[6] KeyUp (27)\n[5] KeyDown (81)\n[6] KeyUp (81)\n", false},
        {"[5] KeyDown (163)\n[5] KeyDown (81)\n", true},
    };
    for (const Case& c : cases)
    {
        TestSupport::TempDirectory folder;
        std::string demo;
        for (int frame = 1; frame <= 60; ++frame)
            demo += "<0> Frame " + std::to_string(frame) + "\n" + (frame == 40 ? c.keys : "");
        folder.Write("title.demo", demo);
        TestSupport::ProcessResult result = TestSupport::RunProcess(
            {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "320", "--height", "240", "--play",
             (folder.Path() / "title.demo").string()},
            QS_SOURCE_DIR, {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + folder.Path().string()}, 8000,
            15);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.output.find("Title screen\n"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Quit game\n") != std::string::npos, c.quits) << c.keys << result.output;
        EXPECT_EQ(result.output.find("Start game\n"), std::string::npos) << c.keys << result.output;
    }
}

// A run from a demo: a shot breaks the big rock that comes in from the top left, then the run is left
// with R, or from the pause screen with R or Q. Each way keeps the new best score, as the end of a run
// does.
TEST(BundledData, LeavingARunKeepsANewBest)
{
    struct Case
    {
        const char* name;
        const char* leave; // demo event lines of frame 120
        const char* marker;
    };
    const Case cases[] = {
        {"R in the run", "[5] KeyDown (82)\n", "Restart\n"},
        {"R on the pause screen", "[5] KeyDown (27)\n", "Restart\n"},
        {"Q on the pause screen", "[5] KeyDown (27)\n", "Quit to title\n"},
    };
    for (const Case& c : cases)
    {
        TestSupport::TempDirectory folder;
        std::string demo;
        for (int frame = 1; frame <= 200; ++frame)
        {
            demo += "<0> Frame " + std::to_string(frame) + "\n";
            if (frame == 1)
                demo += "[4] SizeChanged (640, 480)\n";
            if (frame == 30)
                demo += "[5] KeyDown (13)\n";
            // The pointer at (-13, 7) in the world, where the rock starts.
            if (frame == 80)
                demo += "[9] MouseDown (1: 8, 72)\n[10] MouseUp (1: 8, 72)\n";
            if (frame == 120)
                demo += c.leave;
            if (frame == 160 && std::string(c.leave) == "[5] KeyDown (27)\n")
                demo += std::string(c.marker) == "Restart\n" ? "[5] KeyDown (82)\n" : "[5] KeyDown (81)\n";
        }
        folder.Write("run.demo", demo);
        TestSupport::ProcessResult result = TestSupport::RunProcess(
            {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "640", "--height", "480", "--play",
             (folder.Path() / "run.demo").string()},
            QS_SOURCE_DIR, {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + folder.Path().string()}, 6000,
            15);
        EXPECT_EQ(result.exitCode, 0) << c.name << result.errors;
        const size_t left = result.output.find(c.marker);
        ASSERT_NE(left, std::string::npos) << c.name << result.output;
        EXPECT_NE(result.output.find("New best: 20\n", left), std::string::npos) << c.name << result.output;
        std::ifstream save(folder.Path() / "Marwick/Quellstorm/Save.lua");
        std::string saved((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find("[\"best\"]=20"), std::string::npos) << c.name << saved;
    }
}

namespace
{
// The music's position shows in its pitch: 0.2 s steps from 300 Hz up by 20 Hz each, for 5 s.
std::vector<TestSupport::ToneSegment> RisingSteps()
{
    std::vector<TestSupport::ToneSegment> steps;
    for (int step = 0; step < 25; ++step)
        steps.push_back({300.0 + 20.0 * step, 0.5, 0.2});
    return steps;
}
} // namespace

// A run paused for 1.5 s and resumed, played through a real window with OpenAL writing its output to a
// file, the music replaced by rising steps: the pause screen is silent, and the music goes on from
// where it stopped.
TEST(BundledData, PauseScreenSilencesTheMusicAndResumeGoesOn)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    TestSupport::TempDirectory folder;
    const std::filesystem::path data = folder.Path() / "Data";
    std::filesystem::copy(std::filesystem::path(QS_SOURCE_DIR) / "Data", data,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(TestSupport::WriteTones((data / "Sounds/Music.ogg").string(), RisingSteps()));
    const std::string output = (folder.Path() / "out.wav").string();
    const std::string config = (folder.Path() / "wave.conf").string();
    std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 48000\n"
                             "sample-type = float32\nhrtf = false\noutput-limiter = false\n[wave]\nfile = "
                          << output << "\n";
    const std::string script =
        "\"$0\" --fullscreen n --width 640 --height 480 & game=$!\n"
        "window=$(xdotool search --sync --onlyvisible --classname quellstorm | head -n 1)\n"
        "xdotool windowfocus --sync \"$window\"; sleep 1\n"
        "xdotool key Return; sleep 1.2; xdotool key Escape; sleep 1.5; xdotool key Escape; sleep 1\n"
        "xdotool key alt+F4; wait $game\n";
    TestSupport::ProcessResult result = TestSupport::RunProcess(
        {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "/bin/sh", "-c", script,
         QS_GAME_EXECUTABLE},
        folder.Path().string(),
        {"ALSOFT_CONF=" + config, "XDG_DATA_HOME=" + folder.Path().string(), "SDL_VIDEODRIVER=x11"}, 0, 15,
        60000);
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    for (const char* line : {"Play level started\n", "Paused\n", "Resumed\n", "Quit game\n"})
        ASSERT_NE(result.output.find(line), std::string::npos) << line << result.output;

    const TestSupport::Recording recording = TestSupport::ReadRecording(output);
    const std::vector<TestSupport::Span> bursts = TestSupport::FindBursts(recording, 0.005f, 0.3);
    ASSERT_GE(bursts.size(), 2u) << "no silence in the recording";
    // The pause is the longest silence.
    size_t pause = 0;
    for (size_t i = 1; i + 1 < bursts.size(); ++i)
    {
        if (bursts[i + 1].begin - bursts[i].end > bursts[pause + 1].begin - bursts[pause].end)
            pause = i;
    }
    const int rate = recording.rate;
    const double silence = static_cast<double>(bursts[pause + 1].begin - bursts[pause].end) / rate;
    EXPECT_GT(silence, 1.0) << "the pause screen is silent";
    const size_t gap = static_cast<size_t>(0.05 * rate), width = static_cast<size_t>(0.2 * rate);
    ASSERT_GT(bursts[pause].end - bursts[pause].begin, gap + width);
    ASSERT_GT(bursts[pause + 1].end - bursts[pause + 1].begin, gap + width);
    const double before = TestSupport::ZeroCrossingFrequency(
        recording, {bursts[pause].end - gap - width, bursts[pause].end - gap});
    const double after = TestSupport::ZeroCrossingFrequency(
        recording, {bursts[pause + 1].begin + gap, bursts[pause + 1].begin + gap + width});
    EXPECT_GT(before, 330.0) << "the run's music had played a while";
    EXPECT_LT(std::abs(after - before), 60.0)
        << "resumed where it stopped: " << before << " Hz, then " << after;
}
