/*
 * Starts the game as a child process in a temporary folder, first with --record, then with --play,
 * and compares what the runs print. The runs of one test share a Folder as working directory, so
 * playback reads the demo.txt that the recording wrote there. LastState condenses a run's output,
 * and ExpectReplay does the two playbacks and the comparison; it needs a recording that has
 * already ended. One test records offscreen, while the other restarts this test binary under
 * xvfb-run, where the inner test types and clicks through xdotool.
 */
#include "Support/ShaderFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Two runs of the game: one records a demo, the other plays it back. The fixture's script hashes its
// input, the frame count, the random generator and the traversal order of string keys every frame, and
// playback ignores frame times, so the two runs must end with the same hash in the same frame.
namespace
{
namespace fs = std::filesystem;
using TestSupport::ChildOutput;
using TestSupport::ProcessResult;
using TestSupport::RunProcess;

const char* const kXvfbRun = "/usr/bin/xvfb-run";
const char* const kXdotool = "/usr/bin/xdotool";
const fs::path kFixture = fs::path(QS_SOURCE_DIR) / "tests/Fixtures/Input/Replay";

// Without a STATE line, state stays empty and frames stays 0. ExpectReplay therefore checks the
// live frame count first, since two empty states would compare equal.
struct Final
{
    std::string state; // the last "STATE frame hash" line
    size_t frames = 0; // STATE lines printed
};

Final LastState(const std::string& output)
{
    Final final;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        // Searching backwards from position 0 can match only at the start of the line, so STATE
        // further along in a message is not counted.
        if (line.rfind("STATE ", 0) == 0)
        {
            final.state = line;
            ++final.frames;
        }
    }
    return final;
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check before
// they use back().
std::vector<std::string> DemoLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The headers number every frame from 1 on, with no gap.
void ExpectEveryFrame(const std::vector<std::string>& lines)
{
    uint64_t next = 1;
    for (const std::string& line : lines)
    {
        size_t at = line.find("> Frame ");
        if (line.rfind('<', 0) == 0 && at != std::string::npos)
        {
            // "> Frame " is eight characters long, so at + 8 is the first digit, and the rest of
            // the header must be exactly the number. next advances after a mismatch too, so a
            // single gap makes the later headers fail as well.
            EXPECT_EQ(line.substr(at + 8), std::to_string(next)) << line;
            ++next;
        }
    }
    // next starts at 1, so a value above 2 means at least two headers were found; an empty demo
    // fails here.
    EXPECT_GT(next, 2u);
}

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
    {
        if (line == text)
            return true;
    }
    return false;
}

struct Folder
{
    Folder()
    {
        fs::copy(kFixture / "Data", folder.Path() / "Data", fs::copy_options::recursive);
        TestSupport::CopyShaders(folder.Path() / "Data");
    }
    // Declared below the constructor, yet initialised before its body runs, which already needs
    // the path.
    TestSupport::TempDirectory folder;
    std::string Path() const { return folder.Path().string(); }
    fs::path Demo() const { return folder.Path() / "demo.txt"; }
};

std::vector<std::string> Game(const std::vector<std::string>& options)
{
    // The fixed 800 by 600 size is what the SizeChanged (800, 600) check of the offscreen test
    // relies on.
    std::vector<std::string> args = {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "800",
                                     "--height",         "600"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

// Playback with the same seed ends like the recording; another seed does not.
void ExpectReplay(const Folder& data, const ProcessResult& recorded,
                  const std::vector<std::string>& environment)
{
    // A failed ASSERT returns from this helper and not from the calling test, so the tests call it
    // as their last step.
    ASSERT_EQ(recorded.exitCode, 0) << recorded.errors;
    Final live = LastState(recorded.output);
    ASSERT_GT(live.frames, 2u) << recorded.output;

    ProcessResult played =
        RunProcess(Game({"--seed", "7", "--play", "demo.txt"}), data.Path(), environment, 0, 15, 60000);
    EXPECT_EQ(played.exitCode, 0) << played.errors;
    Final replay = LastState(played.output);
    EXPECT_EQ(replay.state, live.state);
    // The equal state line already covers the last frame's number; the count also catches STATE
    // lines missing or doubled before it.
    EXPECT_EQ(replay.frames, live.frames);
    EXPECT_EQ(played.output.find("Skipped replay frame"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("Ending replay"), std::string::npos) << "the recorded end ends the run";

    // Same demo, other seed: the input still ends the run in the same frame, but the hash must
    // differ. Otherwise a hash that ignored the random generator would pass the checks above.
    ProcessResult reseeded =
        RunProcess(Game({"--seed", "8", "--play", "demo.txt"}), data.Path(), environment, 0, 15, 60000);
    Final other = LastState(reseeded.output);
    EXPECT_EQ(other.frames, live.frames);
    EXPECT_NE(other.state, live.state) << "the hash follows the random generator";
}

std::string Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> command = {kXdotool};
    command.insert(command.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(command, ".", {}, 0, 15, 15000);
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.errors;
    return result.output;
}
} // namespace

// Recorded without a display: the window's own size event, then SIGTERM's Quit ends the run.
TEST(DemoReplay, OffscreenRunEndedByQuitReplays)
{
    Folder data;
    const std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen"};
    ProcessResult recorded =
        RunProcess(Game({"--seed", "7", "--record", "demo.txt"}), data.Path(), environment, 1500, 15, 60000);
    std::vector<std::string> lines = DemoLines(data.Demo());
    ExpectEveryFrame(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[0] Quit ()");
    EXPECT_TRUE(Has(lines, "[4] SizeChanged (800, 600)"));
    ExpectReplay(data, recorded, environment);
}

TEST(DemoReplay, TypedInputUnderARealDisplayReplays)
{
    if (std::getenv("QS_DEMO_XVFB_INNER") != nullptr)
        GTEST_SKIP() << "already under the display";
    if (access(kXvfbRun, X_OK) != 0 || access(kXdotool, X_OK) != 0)
        GTEST_SKIP() << "xvfb-run or xdotool missing";
    // The link names the running binary itself, so the child is this same program however it was
    // started.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    ProcessResult result = RunProcess(
        {kXvfbRun, "-a", "-s", "-screen 0 1280x1024x24", self, "--gtest_filter=DemoReplayInner.*"},
        fs::current_path().string(), {"QS_DEMO_XVFB_INNER=1", "SDL_VIDEODRIVER=x11"}, 0, 15, 180000);
    EXPECT_EQ(result.exitCode, 0) << ChildOutput(result.output) << ChildOutput(result.errors);
    // Google Test also exits with 0 when the filter matches nothing or the test is skipped, so the
    // exit code alone would not show that the inner test ran.
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << ChildOutput(result.output);
}

TEST(DemoReplayInner, TypedInputReplays)
{
    if (std::getenv("QS_DEMO_XVFB_INNER") == nullptr)
        GTEST_SKIP() << "runs under xvfb-run from DemoReplay";
    Folder data;
    ProcessResult recorded;
    // RunProcess returns only when the game has ended, so it gets a thread of its own while this
    // one sends the input. recorded is written there and read after the join.
    std::thread game(
        [&] {
            recorded =
                RunProcess(Game({"--seed", "7", "--record", "demo.txt"}), data.Path(), {}, 0, 15, 60000);
        });
    std::istringstream ids(Xdotool({"search", "--sync", "--onlyvisible", "--classname", "quellstorm"}));
    std::string id;
    ids >> id;
    ASSERT_FALSE(id.empty());
    // xdotool sends keys to the focused window when no window is named, so the focus has to come
    // before the typing.
    Xdotool({"windowfocus", "--sync", id});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"key", "--delay", "40", "a", "b", "Return"});
    Xdotool(
        {"mousemove", "--window", id, "100", "80", "click", "1", "click", "3", "click", "4", "click", "5"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"key", "alt+F4"});
    game.join();

    std::vector<std::string> lines = DemoLines(data.Demo());
    ExpectEveryFrame(lines);
    // One key press leaves several events: "a" gives KeyDown with the capital's code 65 and Char
    // with 97. X button 3 is recorded as 2, and X reports the wheel as buttons 4 and 5.
    for (const char* line : {"[5] KeyDown (65)", "[7] Char (97)", "[6] KeyUp (66)", "[8] MouseMove (100, 80)",
                             "[9] MouseDown (1: 100, 80)", "[10] MouseUp (2: 100, 80)",
                             "[11] MouseWheel (true)", "[3] Close ()"})
        EXPECT_TRUE(Has(lines, line)) << line;
    ExpectReplay(data, recorded, {});
}
