/*
 * Checks how input demos are recorded and played back: text files in which a "<time> Frame N"
 * header is followed by the "[type] Name (payload)" lines of that frame's events. The tests set
 * replayMode and call OpenDemo, in that order, since OpenDemo with the mode off only warns. Those
 * that need a whole game then step it with Frame(), which returns the frame's events as text from
 * Describe(). Others leave the game out and look at the parsed demoFrames, or at one line given to
 * ParseDemoEvent. LogCapture has to exist before the call whose messages are counted, and skipped
 * lines and frames are checked through those messages.
 */
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Graphics/GLFunctions.h"
#include "Input/InputSystem.h"
#include "Platform/Window.h"
#include "Platform/WindowConstants.h"
#include "Support/InputEvents.h"
#include "Support/LogCapture.h"
#include "Support/ShaderFiles.h"
#include "Support/SpecialFiles.h"
#include "Support/TempDirectory.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Input::InputEvent;
using namespace TestSupport::Events;
using TestSupport::LogCapture;
using TestSupport::TempDirectory;

const std::string kFixtures = std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Input/Demos";

// Frame() works on the inbound and frame queues from the test's own thread, with multithreading
// turned off here.
Core::GameSettings Settings()
{
    Core::GameSettings settings;
    settings.multithreaded = false;
    settings.fullscreen = false;
    return settings;
}

// A frame as the main loop runs it: count it, swap in the inbound events, process, dispose.
std::vector<std::string> Frame(Core::Game& game, const std::vector<InputEvent>& live);

// An event as text, for comparisons.
std::string Describe(const InputEvent& event)
{
    std::ostringstream text;
    // The type goes out as its number, so a KeyDown of 65 reads "5 65". The expected strings in
    // the tests are written in this form, not in the form of the demo file.
    text << event.type;
    switch (event.type)
    {
    case Input::Activate:
    case Input::MouseWheel:
        text << (event.flag ? " true" : " false");
        break;
    case Input::SizeChanged:
    case Input::MouseMove:
        text << " " << event.a << "," << event.b;
        break;
    case Input::KeyDown:
    case Input::KeyUp:
    case Input::Char:
        text << " " << event.key;
        break;
    case Input::MouseDown:
    case Input::MouseUp:
        text << " " << event.extra1 << ":" << event.a << "," << event.b;
        break;
    case Input::FileDropped:
        // A null path and an empty one stay apart: "12 null" against "12 ''". The quotes also make
        // stray spaces or brackets in a path visible.
        text << " " << (event.path != nullptr ? "'" + *event.path + "'" : "null");
        break;
    // Quit, Minimize, Close and the type 13 given to unknown numbers show their number only, so a
    // payload they might carry goes unnoticed here.
    default:
        break;
    }
    return text.str();
}

std::vector<std::string> Frame(Core::Game& game, const std::vector<InputEvent>& live)
{
    // The counter goes up before anything is processed, so the first call is frame 1 and plays the
    // header "Frame 1". A header numbered 0 is therefore behind the counter from the start.
    ++game.frameCount;
    for (const InputEvent& event : live)
        game.input.inbound.Push(event);
    // The swap puts the old frame queue in the place of inbound. Clearing it first keeps leftovers
    // from coming back as new input one frame later.
    game.input.frame.Clear();
    game.input.frame.Swap(game.input.inbound);
    game.input.ProcessEvents(game);
    std::vector<std::string> seen;
    // TryPop takes events out, so the text is made from a copy and the game's own queue keeps its
    // events for DrainFrameQueue. The copy is taken after ProcessEvents, because playback replaces
    // the live events there. The text must be complete before the drain, which disposes of the
    // paths.
    Input::EventQueue copy(game.input.frame);
    InputEvent event;
    while (copy.TryPop(event))
        seen.push_back(Describe(event));
    game.input.DrainFrameQueue();
    return seen;
}

std::vector<std::string> Lines(const std::string& path)
{
    // Binary mode keeps every byte as written, so a CR would show up in the comparison. The
    // newline that ends the last line adds no empty entry, which makes the size of the result the
    // number of lines written.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A live event paired with the exact line the recording must hold for it.
struct Written
{
    InputEvent event;
    const char* line;
};

TEST(DemoFile, RecordingWritesHeadersAndEventLinesAndReadsBack)
{
    TempDirectory folder;
    std::string path = (folder.Path() / "demo.txt").string();
    // The three drops cover the forms a path can take: text with brackets of its own, an empty
    // path written as "()", and a null path written with no brackets at all. The difference
    // between the last two has to survive the reading back. Keys are written in decimal, so 0xA1
    // becomes 161.
    const std::vector<Written> events = {
        {Make(Input::Quit), "[0] Quit ()"},
        {Flag(Input::Activate, false), "[1] Activate (false)"},
        {Flag(Input::Activate, true), "[1] Activate (true)"},
        {Make(Input::Minimize), "[2] Minimize ()"},
        {Make(Input::SizeChanged, 1280, 720), "[4] SizeChanged (1280, 720)"},
        {Make(Input::KeyDown, 65), "[5] KeyDown (65)"},
        {Make(Input::KeyUp, 0xA1), "[6] KeyUp (161)"},
        {Make(Input::Char, 0xE9), "[7] Char (233)"},
        {Make(Input::MouseMove, 320, -4), "[8] MouseMove (320, -4)"},
        {Make(Input::MouseDown, 320, 240, 1), "[9] MouseDown (1: 320, 240)"},
        {Make(Input::MouseUp, -32768, 32767, 3), "[10] MouseUp (3: -32768, 32767)"},
        {Flag(Input::MouseWheel, false), "[11] MouseWheel (false)"},
        {DroppedCopy("Levels/Arena (old).lvl"), "[12] FileDropped (Levels/Arena (old).lvl)"},
        {DroppedCopy(""), "[12] FileDropped ()"},
        {DroppedCopy(nullptr), "[12] FileDropped"},
        {Make(Input::Close), "[3] Close ()"},
    };
    // Declared outside the block because the playing game further down is compared with it, after
    // the recording game is gone.
    std::vector<std::string> expected;
    {
        Core::Game game(nullptr, Settings());
        game.input.replayMode = Core::ReplayRecord;
        game.input.OpenDemo(path.c_str());
        ASSERT_EQ(game.input.replayMode, Core::ReplayRecord);
        for (int i = 0; i < 3; ++i)
            Frame(game, {});
        EXPECT_EQ(Lines(path).size(), 3u) << "every frame is on disk when it ends, events or not";
        std::vector<InputEvent> live;
        for (const Written& written : events)
        {
            // The pushed copy carries the path on into the game, and Frame() disposes of it. The
            // text is therefore taken now, before the events are run.
            live.push_back(written.event);
            expected.push_back(Describe(written.event));
        }
        Frame(game, live);
        Frame(game, {});
        // Five headers stand for three empty frames, the frame with the events and one more empty
        // frame. With 16 events that makes 21 lines.
        EXPECT_EQ(Lines(path).size(), 5u + events.size());
    }
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u + events.size());
    // Default notation for the times until the first event line, three decimals from then on.
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_TRUE(
            std::regex_match(lines[frame - 1], std::regex("<[0-9.e+-]+> Frame " + std::to_string(frame))))
            << lines[frame - 1];
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("<[0-9]+\\.[0-9]{3}> Frame 5"))) << lines.back();
    // Indexes 0 to 3 are the headers of frames 1 to 4, so event i is at 4 + i, and the header of
    // frame 5 comes last.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(lines[4 + i], events[i].line);

    // Played back, the same events arrive in frame 4, each path a string of its own.
    Core::Game game(nullptr, Settings());
    game.input.replayMode = Core::ReplayPlay;
    game.input.OpenDemo(path.c_str());
    // Five headers were recorded, yet one entry is loaded: a header with no events under it leaves
    // nothing in demoFrames.
    ASSERT_EQ(game.input.demoFrames.size(), 1u);
    EXPECT_EQ(game.input.demoFrames.front().frame, 4u);
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_TRUE(Frame(game, {}).empty());
    EXPECT_EQ(Frame(game, {}), expected);
    // Captured from here on, so the count covers frame 5 alone. The replay ends in the first frame
    // that finds no entries left, not in frame 4, which plays the last one.
    LogCapture log;
    Frame(game, {});
    EXPECT_EQ(log.Count("Input", Debug::Level::Info, "Ending replay"), 1u);
    EXPECT_EQ(game.input.replayMode, Core::ReplayOff);
}

TEST(DemoFile, HandWrittenFileWithCrLfPlaysFrameByFrame)
{
    Core::Game game(nullptr, Settings());
    game.input.replayMode = Core::ReplayPlay;
    LogCapture log;
    game.input.OpenDemo((kFixtures + "/CrLf.demo").c_str());
    // Empty, stray, cut-short and incomplete lines are skipped; an unknown number becomes type 13.
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Ignoring unknown event: "), 6u);
    for (const char* line :
         {"stray text", "[9] MouseDown (1: 32", "[8] MouseMove (5)", "[x] KeyDown (1)", "[42] Mystery (1)"})
        EXPECT_TRUE(
            log.Contains("Input", Debug::Level::Warning, std::string("Ignoring unknown event: ") + line))
            << line;
    // The entries are numbered 0, 1, 2 and 5, as the frames below show: 0 is skipped in the first
    // frame, 1 and 2 are played, 3 and 4 are empty, and 5 comes last.
    ASSERT_EQ(game.input.demoFrames.size(), 4u);

    // Live events never reach the engine while a demo plays, a Close included.
    std::vector<std::string> first = Frame(game, {Make(Input::Close), Make(Input::KeyDown, 66)});
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Skipped replay frame 0"), 1u);
    EXPECT_EQ(first, (std::vector<std::string>{"5 65", "9 1:320,240", "1 false"}));
    EXPECT_FALSE(game.input.closeRequested);
    EXPECT_TRUE(game.paused) << "the recorded focus loss";

    EXPECT_EQ(Frame(game, {}),
              (std::vector<std::string>{"1 true", "12 'Levels/Arena (old).lvl'", "4 1280,720"}));
    EXPECT_EQ(game.graphics.GetScreenWidth(), 1280u) << "a played size resizes the renderer";
    EXPECT_TRUE(Frame(game, {Make(Input::KeyDown, 67)}).empty());
    EXPECT_TRUE(Frame(game, {}).empty());
    EXPECT_EQ(Frame(game, {}),
              (std::vector<std::string>{"13", "8 320,-4", "11 true", "7 97", "12 null", "3"}));
    EXPECT_TRUE(game.input.closeRequested) << "the recorded Close";
    // Playing the last entry does not end the replay; that waits for the next frame. In that frame
    // the live key 68 is still dropped, and key 69, one frame later, is the first to get through.
    EXPECT_EQ(log.Count("Input", Debug::Level::Info, "Ending replay"), 0u);

    EXPECT_TRUE(Frame(game, {Make(Input::KeyDown, 68)}).empty()) << "the frame that ends the replay";
    EXPECT_EQ(log.Count("Input", Debug::Level::Info, "Ending replay"), 1u);
    EXPECT_EQ(game.input.replayMode, Core::ReplayOff);
    EXPECT_EQ(Frame(game, {Make(Input::KeyDown, 69)}), (std::vector<std::string>{"5 69"})) << "live again";
}

// One demo and what each of its frames must do. `expected` needs one entry for every frame run,
// since it is indexed with frame - 1.
struct Played
{
    const char* name;
    std::vector<uint64_t> frames;     // header numbers, one KeyDown each
    int played;                       // frames run
    std::vector<int> expected;        // per frame run, the number of events
    std::vector<std::string> skipped; // the Warnings, in order
    int endingFrame;                  // frame that logs "Ending replay", 0 for none
};

TEST(DemoFile, FramesAreMatchedByNumber)
{
    // In "behind the counter" two entries have number 1. Frame 1 plays only the first, frame 2
    // finds the second too old and skips it, and frame 3 plays its own. In "all behind" frame 1
    // skips both entries, finds nothing left and ends the replay in the same call. With headers
    // only there is nothing to play, so frame 1 ends it too.
    const Played cases[] = {
        {"gaps", {1, 2, 5}, 6, {1, 1, 0, 0, 1, 0}, {}, 6},
        {"behind the counter", {1, 1, 3}, 3, {1, 0, 1}, {"Skipped replay frame 1"}, 0},
        {"all behind", {0, 0}, 1, {0}, {"Skipped replay frame 0", "Skipped replay frame 0"}, 1},
        {"nothing but headers", {}, 1, {0}, {}, 1},
    };
    for (const Played& played : cases)
    {
        TempDirectory folder;
        std::string text;
        for (uint64_t frame : played.frames)
            text +=
                "<0.5> Frame " + std::to_string(frame) + "\n[5] KeyDown (" + std::to_string(frame) + ")\n";
        if (played.frames.empty())
            text = "<0.1> Frame 1\n<0.2> Frame 2\n<0.3> Frame 3\n";
        folder.Write("demo.txt", text);
        Core::Game game(nullptr, Settings());
        game.input.replayMode = Core::ReplayPlay;
        LogCapture log;
        game.input.OpenDemo((folder.Path() / "demo.txt").c_str());
        for (int frame = 1; frame <= played.played; ++frame)
        {
            // The count before the frame is subtracted afterwards, which ties the message to this
            // frame and not to an earlier one.
            size_t endings = log.Count("Input", Debug::Level::Info, "Ending replay");
            EXPECT_EQ(static_cast<int>(Frame(game, {}).size()), played.expected[frame - 1])
                << played.name << " frame " << frame;
            EXPECT_EQ(log.Count("Input", Debug::Level::Info, "Ending replay") - endings,
                      frame == played.endingFrame ? 1u : 0u)
                << played.name << " frame " << frame;
        }
        // Contains cannot tell one "Skipped replay frame 0" from two, so the total is counted as
        // well. rfind with position 0 is a test for the start of the message.
        size_t skips = 0;
        for (const TestSupport::LogLine& line : log.Lines())
            skips += line.message.rfind("Skipped replay frame ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(skips, played.skipped.size()) << played.name;
        for (const std::string& skipped : played.skipped)
            EXPECT_TRUE(log.Contains("Input", Debug::Level::Warning, skipped)) << played.name;
    }
}

TEST(DemoFile, HeadersNeedBothNumbers)
{
    struct Case
    {
        const char* line;
        bool header; // of frame 7
    };
    // The time may have spaces before it but not after it, and may be out of range or infinite,
    // but "<.>" or "<e>" holds no number. The spaces around "Frame" are optional, its capital is
    // not. The frame number may have a plus but no minus, and text after it is ignored.
    const Case cases[] = {
        {"<0.5> Frame 7", true},     {"< 0.5> Frame 7", true},         {"<+1> Frame 7", true},
        {"<-2.5e-3> Frame 7", true}, {"<1e999> Frame 7", true},        {"<inf> Frame 7", true},
        {"<.5> Frame 7", true},      {"<1.> Frame 7", true},           {"<1.5>Frame7", true},
        {"<1.5> Frame\t+7", true},   {"<1.5> Frame 7 and more", true}, {"<> Frame 7", false},
        {"<.> Frame 7", false},      {"<-> Frame 7", false},           {"<e> Frame 7", false},
        {"<+-1> Frame 7", false},    {"<1.5.5> Frame 7", false},       {"<1-2> Frame 7", false},
        {"<1,5> Frame 7", false},    {"<1.5 > Frame 7", false},        {"<1.5> frame 7", false},
        {"<1.5> Frame", false},      {"<1.5> Frame -7", false},
    };
    for (const Case& c : cases)
    {
        TempDirectory folder;
        // The good header in front gives a refused line somewhere to fall. If c.line is no header,
        // it is logged as an unknown event and KeyDown (2) joins frame 1, leaving {1}. If it is
        // one, that key opens frame 7, giving {1, 7}.
        folder.Write("demo.txt",
                     std::string("<0> Frame 1\n[5] KeyDown (1)\n") + c.line + "\n[5] KeyDown (2)\n");
        Input::InputSystem input;
        input.replayMode = Core::ReplayPlay;
        LogCapture log;
        input.OpenDemo((folder.Path() / "demo.txt").c_str());
        std::vector<uint64_t> frames;
        for (const Input::DemoFrame& frame : input.demoFrames)
            frames.push_back(frame.frame);
        EXPECT_EQ(frames, (c.header ? std::vector<uint64_t>{1, 7} : std::vector<uint64_t>{1})) << c.line;
        EXPECT_EQ(log.Count("Input", Debug::Level::Warning, std::string("Ignoring unknown event: ") + c.line),
                  c.header ? 0u : 1u)
            << c.line;
    }
}

TEST(DemoFile, OpeningFailuresTurnTheModeOff)
{
    TempDirectory folder;
    Core::Game game(nullptr, Settings());
    LogCapture log;
    // replayMode has not been touched yet, so this call meets the mode in its off state and gives
    // its own Warning, not the one for a failed open.
    game.input.OpenDemo((folder.Path() / "x").c_str());
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning,
                        "Tried to open input replay file but replay setting not set"),
              1u);
    for (Core::ReplayMode mode : {Core::ReplayPlay, Core::ReplayRecord})
    {
        // Set again on each pass, because the failure before it turned the mode off. The folder
        // "missing" does not exist, so there is no file to play and none can be created for
        // recording.
        game.input.replayMode = mode;
        game.input.OpenDemo((folder.Path() / "missing" / "demo.txt").c_str());
        EXPECT_EQ(game.input.replayMode, Core::ReplayOff);
    }
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Failed to open input replay file"), 2u);
}

TEST(DemoFile, ParsesPayloadsLeniently)
{
    Input::InputSystem input;
    struct Case
    {
        const char* line;
        const char* event; // null: skipped
    };
    // Flags read "f" as false, and "nope" or nothing as true. A Char of 4294967295 wraps to -1
    // while 4294967296 no longer fits 32 bits and is refused; a size already fails at 2147483648.
    // The type number decides, not the name: "[ 3] anything" is a Close, -1 becomes 13, and a
    // number too long to hold is refused. A dropped path runs to the last bracket, so "())" gives
    // ")".
    const Case cases[] = {
        {"[1] Activate (f)", "1 false"},
        {"[1] Activate (nope)", "1 true"},
        {"[11] MouseWheel ()", "11 true"},
        {"[5] KeyDown ( +65)", "5 65"},
        {"[5] KeyDown (-3)", "5 -3"},
        {"[5] KeyDown (+-3)", nullptr},
        {"[4] SizeChanged (\v1,\f2)", "4 1,2"},
        {"[7] Char (4294967295)", "7 -1"},
        {"[7] Char (4294967296)", nullptr},
        {"[4] SizeChanged (2147483648, 1)", nullptr},
        {"[9] MouseDown (2:-1,-2)", "9 2:-1,-2"},
        {"[9] MouseDown (2 -1, -2)", nullptr},
        {"[ 3] anything", "3"},
        {"[-1] Negative ()", "13"},
        {"[99999999999999999999] Huge ()", nullptr},
        {"[12] FileDropped ())", "12 ')'"},
        {"[12] FileDropped (a", nullptr},
        {"[", nullptr},
        {"]", nullptr},
        {"(", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        std::optional<InputEvent> event = input.ParseDemoEvent(c.line);
        if (c.event == nullptr)
        {
            EXPECT_FALSE(event.has_value()) << c.line;
            continue;
        }
        ASSERT_TRUE(event.has_value()) << c.line;
        EXPECT_EQ(Describe(*event), c.event) << c.line;
        // The parsed event comes with its path and no queue disposes of it here, so the test has
        // to. Events without a path take the same way.
        Input::DeletePath(*event);
    }
}

// Frames left unplayed and frames skipped dispose of their paths (the sanitizer build checks the leak).
TEST(DemoFile, PathsOfSkippedAndUnplayedFramesAreReleased)
{
    TempDirectory folder;
    // The drop ahead of any header gets an entry of its own, which frame 1 finds behind the
    // counter and skips. "Frame 1" has no events and leaves no entry. "Frame 9" is never reached,
    // so its path is still held when the game is destroyed.
    folder.Write("demo.txt", "[12] FileDropped (early)\n<0> Frame 1\n<0> Frame 9\n[12] FileDropped (late)\n");
    Core::Game game(nullptr, Settings());
    game.input.replayMode = Core::ReplayPlay;
    game.input.OpenDemo((folder.Path() / "demo.txt").c_str());
    ASSERT_EQ(game.input.demoFrames.size(), 2u);
    std::vector<InputEvent> live = {DroppedCopy("live")};
    EXPECT_TRUE(Frame(game, live).empty()) << "the live drop is disposed of";
    EXPECT_EQ(game.input.demoFrames.size(), 1u);
}

TEST(DemoFile, PlayedSizeResizesTheWindow)
{
    Window& window = TestSupport::SharedWindow();
    TempDirectory folder;
    folder.Write("demo.txt", "<0> Frame 1\n[4] SizeChanged (800, 600)\n");
    // Unlike the games made with a null window, this one has a real window for the played size to
    // act on.
    Core::Game game(&window, Settings());
    ASSERT_TRUE(game.input.Initialize(&window));
    game.input.replayMode = Core::ReplayPlay;
    game.input.OpenDemo((folder.Path() / "demo.txt").c_str());
    Frame(game, {});
    Platform::Rect rect;
    ASSERT_TRUE(Platform::GetWindowRect(window.handle, rect));
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    // The shared window goes back to its size, and the size messages are taken, for the next tests.
    Platform::SetWindowPos(window.handle, 0, 0, 1366, 768, Platform::Pos::NoMove | Platform::Pos::NoZOrder);
    game.input.PumpMessages(true);
    game.input.Shutdown();
}

// Loads the text as a demo file; the log of the load in `log`.
void LoadText(Input::InputSystem& input, const std::string& text)
{
    // The folder lasts only until this function returns, so the demo must be read completely
    // within OpenDemo. A caller that wants the log must have its LogCapture in place before the
    // call.
    TempDirectory folder;
    folder.Write("demo.txt", text);
    input.replayMode = Core::ReplayPlay;
    input.OpenDemo((folder.Path() / "demo.txt").c_str());
}

// Counts Warnings of every category, so a zero also rules out ones the test did not think of.
size_t Warnings(const LogCapture& log)
{
    size_t count = 0;
    for (const TestSupport::LogLine& line : log.Lines())
        count += line.level == Debug::Level::Warning ? 1 : 0;
    return count;
}

// Sizes a window cannot have and positions the window messages cannot carry are skipped as the file is
// read, with the line; the edges of the ranges are kept.
TEST(DemoFile, SizesAndPositionsOutOfRangeAreSkipped)
{
    struct Case
    {
        const char* line;
        const char* event; // null: skipped
    };
    // Each side of a size must be from 1 to 32767, each coordinate from -32768 to 32767. One bad
    // value is enough to drop the line.
    const Case cases[] = {
        {"[4] SizeChanged (1, 32767)", "4 1,32767"},
        {"[4] SizeChanged (0, 720)", nullptr},
        {"[4] SizeChanged (1280, 0)", nullptr},
        {"[4] SizeChanged (-5, -5)", nullptr},
        {"[4] SizeChanged (32768, 720)", nullptr},
        {"[4] SizeChanged (2147483647, 2147483647)", nullptr},
        {"[8] MouseMove (-32768, 32767)", "8 -32768,32767"},
        {"[8] MouseMove (32768, 0)", nullptr},
        {"[8] MouseMove (0, -32769)", nullptr},
        {"[8] MouseMove (2147483647, -2147483648)", nullptr},
        {"[9] MouseDown (1: -32768, 32767)", "9 1:-32768,32767"},
        {"[9] MouseDown (1: 40000, 5)", nullptr},
        {"[10] MouseUp (2: 5, -40000)", nullptr},
    };
    for (const Case& c : cases)
    {
        Input::InputSystem input;
        LogCapture log;
        LoadText(input, std::string("<0> Frame 1\n") + c.line + "\n");
        if (c.event == nullptr)
        {
            // The refused line was the only one under its header, so the frame gets no entry
            // either.
            EXPECT_TRUE(input.demoFrames.empty()) << c.line;
            EXPECT_EQ(
                log.Count("Input", Debug::Level::Warning, std::string("Ignoring unknown event: ") + c.line),
                1u)
                << c.line;
            continue;
        }
        ASSERT_EQ(input.demoFrames.size(), 1u) << c.line;
        ASSERT_EQ(input.demoFrames.front().events.size(), 1u) << c.line;
        EXPECT_EQ(Describe(input.demoFrames.front().events.front()), c.event) << c.line;
        EXPECT_EQ(Warnings(log), 0u) << c.line;
    }
}

// A size within the window messages' range but above the renderer's largest viewport never reaches the
// window or the renderer: it is skipped, with its line, as it is played.
TEST(DemoFile, SizeAboveTheRenderersLimitIsSkipped)
{
    // Graphics needs its shaders and font in the working directory. The folder is declared before
    // the change of directory, so on the way out the old directory is restored before the folder
    // goes.
    TempDirectory data;
    TestSupport::CopyShaders(data.Path());
    TestSupport::CopyFont(data.Path());
    TestSupport::ScopedWorkingDirectory cwd(data.Path());
    Window& window = TestSupport::SharedWindow();
    Core::Game game(&window, Settings());
    ASSERT_TRUE(game.graphics.Initialize(&window));
    game.graphics.Resize(1280, 720);
    int32_t maxWidth = game.graphics.GetMaxViewportWidth();
    int32_t maxHeight = game.graphics.GetMaxViewportHeight();
    ASSERT_GT(maxWidth, 0);
    ASSERT_GT(maxHeight, 0);
    if (maxWidth >= 32767 && maxHeight >= 32767)
        GTEST_SKIP() << "the renderer takes every size a window message carries";
    // One above the limit: with a limit of 16384 the line asks for 16385. The cap at 32767 keeps
    // the line within what the load accepts, so that it is still there when frame 1 is played.
    std::string tooWide = "[4] SizeChanged (" + std::to_string(std::min(maxWidth + 1, 32767)) + ", 600)";
    std::string tooHigh = "[4] SizeChanged (800, " + std::to_string(std::min(maxHeight + 1, 32767)) + ")";
    std::string largest =
        "[4] SizeChanged (" + std::to_string(maxWidth) + ", " + std::to_string(maxHeight) + ")";
    LogCapture log;
    // All three sizes pass the load, hence no Warnings yet. Playing frame 1 drops the first two
    // and logs them, and only 1024 by 768 is left to reach the renderer.
    LoadText(game.input, "<0> Frame 1\n" + tooWide + "\n" + tooHigh + "\n[4] SizeChanged (1024, 768)\n");
    EXPECT_EQ(Warnings(log), 0u) << "the file itself is fine";
    EXPECT_EQ(Frame(game, {}), (std::vector<std::string>{"4 1024,768"}));
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Ignoring unknown event: " + tooWide), 1u) << tooWide;
    EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Ignoring unknown event: " + tooHigh), 1u) << tooHigh;
    EXPECT_EQ(game.graphics.GetScreenWidth(), 1024u);
    EXPECT_EQ(game.graphics.GetScreenHeight(), 768u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    game.graphics.Shutdown();
}

// Lines longer than the bound are skipped, with one Warning showing their start, and the lines around them
// are read as usual; a line of exactly the bound is kept.
TEST(DemoFile, OverlongLinesAreSkipped)
{
    const size_t bound = Input::InputSystem::kMaxDemoLine;
    // The text around the path takes 19 characters, 18 up to the opening bracket and one for the
    // closing one, so the whole line is exactly the bound.
    const std::string longest = "[12] FileDropped (" + std::string(bound - 19, 'p') + ")";
    ASSERT_EQ(longest.size(), bound);
    struct Case
    {
        const char* name;
        std::string text;
        size_t events; // in frame 1
    };
    // The key next to the long line must survive in every case, whether it comes before or after.
    // The line of three times the bound must count as one line with one Warning, not as several
    // pieces. In the CR LF case the CR makes the text before the LF one longer than the bound.
    const Case cases[] = {
        {"one long line", "<0> Frame 1\n" + std::string(3 * bound, 'x') + "\n[5] KeyDown (65)\n", 1},
        {"a long last line without its end", "<0> Frame 1\n[5] KeyDown (65)\n" + std::string(bound + 1, 'x'),
         1},
        {"a long event line",
         "<0> Frame 1\n[12] FileDropped (" + std::string(2 * bound, 'y') + ")\n[5] KeyDown (65)\n", 1},
        {"a long line in CR LF", "<0> Frame 1\r\n" + std::string(bound, 'x') + "\r\n[5] KeyDown (65)\r\n", 1},
        {"the longest line", "<0> Frame 1\n" + longest + "\n[5] KeyDown (65)\n", 2},
    };
    for (const Case& c : cases)
    {
        Input::InputSystem input;
        LogCapture log;
        LoadText(input, c.text);
        ASSERT_EQ(input.demoFrames.size(), 1u) << c.name;
        EXPECT_EQ(input.demoFrames.front().events.size(), c.events) << c.name;
        EXPECT_EQ(input.demoFrames.front().events.back().type, Input::KeyDown) << c.name;
        if (c.events == 2)
        {
            const InputEvent& dropped = input.demoFrames.front().events.front();
            ASSERT_NE(dropped.path, nullptr);
            EXPECT_EQ(*dropped.path, std::string(bound - 19, 'p'));
            EXPECT_EQ(Warnings(log), 0u) << c.name;
            continue;
        }
        ASSERT_EQ(Warnings(log), 1u) << c.name;
        // The Warning must be the first message of the load, as front() is read without a search.
        const std::string& warning = log.Lines().front().message;
        EXPECT_EQ(warning.rfind("Ignoring unknown event: ", 0), 0u) << c.name;
        EXPECT_LT(warning.size(), 200u) << c.name << ": the Warning shows the start of the line only";
    }
}

// After the first hundred Warnings of a demo the rest are counted, and the count is logged once: at the
// end of the load for the file's lines, at the end of the replay for skipped frames.
TEST(DemoFile, WarningsPastTheFirstHundredAreCounted)
{
    {
        // Junk 0 to 99 is logged and the other 900 lines are counted, which makes 100 Warnings and
        // one summary, 101 in all. The key at the end shows that reading goes on after the
        // Warnings stop.
        std::string text = "<0> Frame 1\n";
        for (int i = 0; i < 1000; ++i)
            text += "junk " + std::to_string(i) + "\n";
        text += "[5] KeyDown (65)\n";
        Input::InputSystem input;
        LogCapture log;
        LoadText(input, text);
        EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Ignoring unknown event: junk "), 100u);
        EXPECT_TRUE(log.Contains("Input", Debug::Level::Warning, "Ignoring unknown event: junk 99"));
        EXPECT_EQ(log.Count("Input", Debug::Level::Warning,
                            "Not shown: 900 more warnings about the input replay file"),
                  1u);
        EXPECT_EQ(Warnings(log), 101u);
        ASSERT_EQ(input.demoFrames.size(), 1u);
    }
    {
        // All 150 entries have number 1. Frame 1 plays the first; frame 2 finds the other 149
        // behind the counter, logs 100, counts 49 and ends the replay in the same call, so the
        // summary comes then.
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += "<0> Frame 1\n[5] KeyDown (" + std::to_string(i) + ")\n";
        Core::Game game(nullptr, Settings());
        LogCapture log;
        LoadText(game.input, text);
        EXPECT_EQ(Frame(game, {}).size(), 1u);
        EXPECT_TRUE(Frame(game, {}).empty());
        EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Skipped replay frame 1"), 100u);
        EXPECT_EQ(log.Count("Input", Debug::Level::Warning,
                            "Not shown: 49 more warnings about the input replay file"),
                  1u);
        EXPECT_EQ(log.Count("Input", Debug::Level::Info, "Ending replay"), 1u);
        EXPECT_EQ(Warnings(log), 101u);
    }
}

// A demo that is no regular file is not opened, for playing or for recording: the mode turns off at once.
TEST(DemoFile, SpecialFilesAreNotOpened)
{
    TempDirectory folder;
    std::string path = (folder.Path() / "demo.txt").string();
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
    {
        for (Core::ReplayMode mode : {Core::ReplayPlay, Core::ReplayRecord})
        {
            // Made anew for each mode at the same path and limited to this pass, so no pass sees
            // what the one before did to it.
            TestSupport::ScopedSpecialFile file(path, special.kind);
            Input::InputSystem input;
            input.replayMode = mode;
            LogCapture log;
            input.OpenDemo(path.c_str());
            EXPECT_EQ(input.replayMode, Core::ReplayOff) << special.name << " mode " << mode;
            EXPECT_EQ(log.Count("Input", Debug::Level::Warning, "Failed to open input replay file"), 1u)
                << special.name << " mode " << mode;
        }
    }
}
} // namespace
