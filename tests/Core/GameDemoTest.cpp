// The bundled game played from a recorded demo through a real window under xvfb-run: the run reaches
// the demo's end with no error, the scripts' markers come in the recorded order, and the title screen
// looks like the committed reference. Playback ignores the recorded times, so nothing that physics or a
// timed script decides is compared.
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using TestSupport::ChildOutput;
using TestSupport::ProcessResult;
using TestSupport::RunProcess;

const char* const kXvfbRun = "/usr/bin/xvfb-run";
const fs::path kFixture = fs::path(QS_SOURCE_DIR) / "tests/Fixtures/Game";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
// Screens are compared in blocks of 4 by 4 pixels.
constexpr int kBlock = 4;
constexpr int kWidth = kScreenWidth / kBlock;
constexpr int kHeight = kScreenHeight / kBlock;
// The title's texts lie in these block rows; the drifting rocks stay above and below them.
constexpr int kFirstRow = 120 / kBlock;
constexpr int kEndRow = 600 / kBlock;

// An RGB picture of kWidth by kHeight blocks, each the mean of its pixels.
using Picture = std::vector<uint8_t>;

uint32_t ReadBig32(const std::string& bytes, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

int Shift(uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Xvfb's screen as -fbdir keeps it: an XWD image of 32-bit pixels. Empty when it cannot be read.
Picture ReadScreen(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100)
        return {};
    const uint32_t headerSize = ReadBig32(bytes, 0);
    const uint32_t width = ReadBig32(bytes, 16);
    const uint32_t height = ReadBig32(bytes, 20);
    const uint32_t byteOrder = ReadBig32(bytes, 28);
    const uint32_t bitsPerPixel = ReadBig32(bytes, 44);
    const uint32_t bytesPerLine = ReadBig32(bytes, 48);
    const uint32_t masks[3] = {ReadBig32(bytes, 56), ReadBig32(bytes, 60), ReadBig32(bytes, 64)};
    const uint32_t colours = ReadBig32(bytes, 76);
    const size_t data = headerSize + static_cast<size_t>(colours) * 12;
    if (width != kScreenWidth || height != kScreenHeight || bitsPerPixel != 32 ||
        data + static_cast<size_t>(bytesPerLine) * height > bytes.size())
        return {};
    Picture picture(static_cast<size_t>(kWidth) * kHeight * 3);
    std::vector<uint32_t> sums(picture.size());
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            size_t at = data + static_cast<size_t>(y) * bytesPerLine + x * 4;
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
            {
                uint32_t byte = static_cast<uint8_t>(bytes[at + i]);
                value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            size_t block = (static_cast<size_t>(y / kBlock) * kWidth + x / kBlock) * 3;
            for (int c = 0; c < 3; ++c)
                sums[block + c] += (value & masks[c]) >> Shift(masks[c]);
        }
    }
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(sums[i] / (kBlock * kBlock));
    return picture;
}

// A binary PPM of kWidth by kHeight.
Picture ReadPpm(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || width != kWidth || height != kHeight || maximum != 255)
        return {};
    Picture picture(static_cast<size_t>(kWidth) * kHeight * 3);
    in.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    return in ? picture : Picture{};
}

void WritePpm(const fs::path& file, const Picture& picture)
{
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
}

struct Difference
{
    double mean = 255.0;  // mean absolute difference of the channels
    double changed = 1.0; // share of blocks where a channel differs by more than 48
};

Difference Compare(const Picture& a, const Picture& b)
{
    Difference result;
    if (a.size() != b.size() || a.empty())
        return result;
    uint64_t total = 0, changed = 0, blocks = 0;
    for (int y = kFirstRow; y < kEndRow; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
            int worst = 0;
            for (int c = 0; c < 3; ++c)
            {
                int d = std::abs(static_cast<int>(a[at + c]) - static_cast<int>(b[at + c]));
                total += static_cast<uint64_t>(d);
                worst = std::max(worst, d);
            }
            changed += worst > 48 ? 1 : 0;
            ++blocks;
        }
    }
    result.mean = static_cast<double>(total) / static_cast<double>(blocks * 3);
    result.changed = static_cast<double>(changed) / static_cast<double>(blocks);
    return result;
}

bool Matches(const Difference& d)
{
    // The software renderer draws the same frame alike; the margin is for the blinking prompt and a
    // sample taken while a frame is being copied. A play screen differs by about 5 and 0.05.
    return d.mean < 1.5 && d.changed < 0.01;
}

// The markers in this order, each after the one before.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& markers)
{
    size_t at = 0;
    for (const std::string& marker : markers)
    {
        size_t found = output.find(marker + "\n", at);
        ASSERT_NE(found, std::string::npos) << "\"" << marker << "\" after offset " << at << "\n" << output;
        at = found + marker.size();
    }
}
} // namespace

TEST(GameDemo, RecordedDemoPlaysThroughTheWindow)
{
    if (std::getenv("QS_GAME_DEMO_INNER") != nullptr)
        GTEST_SKIP() << "already under the display";
    if (access(kXvfbRun, X_OK) != 0)
        GTEST_SKIP() << "xvfb-run missing";
    TestSupport::TempDirectory screen;
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string server = "-screen 0 1280x720x24 -fbdir " + screen.Path().string();
    ProcessResult result = RunProcess(
        {kXvfbRun, "-a", "-s", server, self, "--gtest_filter=GameDemoInner.*"}, fs::current_path().string(),
        {"QS_GAME_DEMO_INNER=1", "QS_GAME_DEMO_SCREEN=" + screen.Path().string(), "SDL_VIDEODRIVER=x11"}, 0,
        15, 240000);
    EXPECT_EQ(result.exitCode, 0) << ChildOutput(result.output) << ChildOutput(result.errors);
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << ChildOutput(result.output);
}

TEST(GameDemoInner, RecordedDemoPlays)
{
    const char* screenFolder = std::getenv("QS_GAME_DEMO_SCREEN");
    if (std::getenv("QS_GAME_DEMO_INNER") == nullptr || screenFolder == nullptr)
        GTEST_SKIP() << "runs under xvfb-run from GameDemo";
    const fs::path screenFile = fs::path(screenFolder) / "Xvfb_screen0";
    const Picture reference = ReadPpm(kFixture / "TitleScreen.ppm");
    const char* writeReference = std::getenv("QS_WRITE_TITLE_REFERENCE");
    ASSERT_TRUE(writeReference != nullptr || !reference.empty()) << "no reference image";

    // A fresh save folder: the title shows "Best: 0".
    TestSupport::TempDirectory save;
    ProcessResult played;
    std::atomic<bool> done = false;
    std::thread game(
        [&]
        {
            played = RunProcess({QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "1280", "--height",
                                 "720", "--play", (kFixture / "Game.demo").string()},
                                QS_SOURCE_DIR, {"XDG_DATA_HOME=" + save.Path().string()}, 0, 15, 180000);
            done = true;
        });

    // The screen is sampled until the game ends; the title screen must be among the samples.
    std::vector<Difference> samples;
    auto start = std::chrono::steady_clock::now();
    bool written = false;
    while (!done)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Picture picture = ReadScreen(screenFile);
        if (picture.empty())
            continue;
        if (writeReference != nullptr && !written &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2500))
        {
            WritePpm(writeReference, picture);
            written = true;
        }
        if (!reference.empty())
            samples.push_back(Compare(picture, reference));
    }
    game.join();

    EXPECT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.errors.find("[Error]"), std::string::npos) << played.errors;
    EXPECT_EQ(played.output.find("[Error]"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("Skipped replay frame"), std::string::npos) << played.output;
    // The demo ends by closing the window, which ends the run before the replay runs dry.
    EXPECT_EQ(played.output.find("Ending replay"), std::string::npos) << played.output;
    ExpectInOrder(played.output,
                  {"Title screen", "Best: 0", "Start game", "Play level started", "Paused", "Resumed",
                   "Restart", "Play level started", "Paused", "Quit to title", "Title screen", "Quit game"});

    ASSERT_FALSE(samples.empty());
    std::ostringstream seen;
    bool matched = false, differed = false;
    for (const Difference& d : samples)
    {
        seen << " (" << d.mean << ", " << d.changed << ")";
        matched = matched || Matches(d);
        differed = differed || !Matches(d);
    }
    EXPECT_TRUE(matched) << "no sample looks like the title screen:" << seen.str();
    // The play and pause screens must not pass for the title screen.
    EXPECT_TRUE(differed) << "every sample passed for the title screen:" << seen.str();
}
