/*
 * Checks the window procedure that turns window messages into input events. The fixture attaches
 * its own queue to the shared window, Send calls the procedure directly, and Events empties the
 * queue, so a test sends messages and then compares what came out. Reading takes the events away:
 * a second read shows just what arrived since. Dropped files come as raw string pointers that the
 * reader has to delete. One test starts a step earlier and lets the platform layer make the key
 * messages from scancodes.
 */
#include "Input/WindowProc.h"
#include "Core/Window.h"
#include "FileSystem/FileSystem.h"
#include "Input/EventQueue.h"
#include "Platform/DropFiles.h"
#include "Platform/InputMessages.h"
#include "Platform/WindowConstants.h"
#include "Support/TempDirectory.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Platform;

// Flag bits in the lParam of a key message. Bit 30 says that the key was already down, which marks
// a repeat on a key-down. A key-up has it set as well, together with bit 31, so kUp contains
// kRepeat. The low bits hold the repeat count, 1 in these tests.
constexpr LParam kAlt = LParam(1) << 29;
constexpr LParam kRepeat = LParam(1) << 30;
constexpr LParam kExtended = LParam(1) << 24;
constexpr LParam kUp = kRepeat | (LParam(1) << 31);

// The shared window with a queue of its own attached, as the input system attaches its inbound queue.
class WindowProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestSupport::SharedWindow().handle;
        SetWindowUserData(window, &queue);
        // Asking with null changes nothing. The name is kept in a string, because a later
        // setlocale call may overwrite what the pointer refers to.
        previousLocale = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    void TearDown() override
    {
        SetWindowUserData(window, nullptr);
        std::setlocale(LC_CTYPE, previousLocale.c_str());
        // Drops that a test left in the queue still hold their path strings, which are released
        // here. A test that takes out a path deletes it itself.
        for (InputEvent& event : Events())
        {
            if (event.type == Input::FileDropped)
                delete event.path;
        }
    }
    LResult Send(uint32_t message, WParam wParam, LParam lParam)
    {
        return Input::WindowProc(window, message, wParam, lParam);
    }
    std::vector<Input::InputEvent> Events()
    {
        std::vector<Input::InputEvent> events;
        Input::InputEvent event;
        while (queue.TryPop(event))
            events.push_back(event);
        return events;
    }
    using InputEvent = Input::InputEvent;

    WindowHandle window = nullptr;
    Input::EventQueue queue;
    std::string previousLocale;
};

struct Sent
{
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

struct Expected
{
    Input::EventType type;
    int32_t a;
};

struct KeyCase
{
    const char* name;
    std::vector<Sent> sent;
    std::vector<Expected> events;
};

TEST_F(WindowProcTest, KeyMessages)
{
    // Shift, Control and Alt are sent with one code for both sides, and the extended bit picks the
    // side: 0x10 gives 0xA0 without it and 0xA1 with it. Repeats give no event, and neither does a
    // system key without the Alt bit, as with F10 (0x79). Characters pass unchanged, even 0xD83D,
    // which is half of a surrogate pair.
    const KeyCase cases[] = {
        {"held key repeats nothing",
         {{Msg::KeyDown, 0x41, 1},
          {Msg::KeyDown, 0x41, 1 | kRepeat},
          {Msg::KeyDown, 0x41, 1 | kRepeat},
          {Msg::KeyUp, 0x41, 1 | kUp}},
         {{Input::KeyDown, 0x41}, {Input::KeyUp, 0x41}}},
        {"left and right Shift",
         {{Msg::KeyDown, 0x10, 1},
          {Msg::KeyDown, 0x10, 1 | kExtended},
          {Msg::KeyUp, 0x10, 1 | kExtended | kUp}},
         {{Input::KeyDown, 0xA0}, {Input::KeyDown, 0xA1}, {Input::KeyUp, 0xA1}}},
        {"left and right Control",
         {{Msg::KeyDown, 0x11, 1}, {Msg::KeyDown, 0x11, 1 | kExtended}},
         {{Input::KeyDown, 0xA2}, {Input::KeyDown, 0xA3}}},
        {"left and right Alt",
         {{Msg::SysKeyDown, 0x12, 1 | kAlt},
          {Msg::SysKeyDown, 0x12, 1 | kAlt | kExtended},
          {Msg::SysKeyUp, 0x12, 1 | kAlt | kUp}},
         {{Input::KeyDown, 0xA4}, {Input::KeyDown, 0xA5}, {Input::KeyUp, 0xA4}}},
        {"Alt held repeats nothing", {{Msg::SysKeyDown, 0x41, 1 | kAlt | kRepeat}}, {}},
        {"F10 alone is a system key without Alt",
         {{Msg::SysKeyDown, 0x79, 1}, {Msg::SysKeyUp, 0x79, 1 | kUp}},
         {}},
        {"other codes unchanged",
         {{Msg::KeyDown, 0x13, 1}, {Msg::KeyDown, 0x7A, 1}},
         {{Input::KeyDown, 0x13}, {Input::KeyDown, 0x7A}}},
        {"characters",
         {{Msg::Char, 0xD83D, 1}, {Msg::Char, 13, 1}},
         {{Input::Char, 0xD83D}, {Input::Char, 13}}},
    };
    for (const KeyCase& c : cases)
    {
        for (const Sent& sent : c.sent)
            Send(sent.message, sent.wParam, sent.lParam);
        std::vector<InputEvent> events = Events();
        // The loop below indexes both lists with one counter, so a different length has to stop
        // the test here.
        ASSERT_EQ(events.size(), c.events.size()) << c.name;
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(events[i].type, c.events[i].type) << c.name << " " << i;
            EXPECT_EQ(events[i].key, c.events[i].a) << c.name << " " << i;
        }
    }
}

TEST_F(WindowProcTest, AltF4GivesItsKeysAndAClose)
{
    Send(Msg::SysKeyDown, 0x12, 1 | kAlt);
    Send(Msg::SysKeyDown, 0x73, 1 | kAlt);
    std::vector<int32_t> keys;
    int closes = 0;
    // Keys and closes are gathered apart, so the test fixes the order of the two keys but not
    // where the Close falls among them.
    for (const InputEvent& event : Events())
    {
        if (event.type == Input::KeyDown)
            keys.push_back(event.key);
        else if (event.type == Input::Close)
            ++closes;
        else
            ADD_FAILURE() << "unexpected event " << event.type;
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{0xA4, 0x73}));
    EXPECT_EQ(closes, 1);
    EXPECT_NE(GetSdlWindow(window), nullptr) << "the window stays";
}

TEST_F(WindowProcTest, MouseAndWheel)
{
    // Mouse coordinates are read as signed 16-bit halves, so 40000 comes out as 40000 - 65536 =
    // -25536. The wheel's turn is in the upper half of wParam, signed too: 120 gives true, and
    // 0xFF88, which is -120, gives false. The size of the turn does not count: 960 is eight times
    // 120 and still makes one event.
    Send(Msg::MouseMove, 0, PackPoint(-5, 40000));
    Send(Msg::LButtonDown, 0, PackPoint(1, 2));
    Send(Msg::RButtonDown, 0, PackPoint(3, 4));
    Send(Msg::MButtonUp, 0, PackPoint(-32768, 32767));
    Send(Msg::MouseWheel, WParam(120) << 16, 0);
    Send(Msg::MouseWheel, WParam(0xFF88) << 16, 0);
    Send(Msg::MouseWheel, WParam(960) << 16, 0);
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].type, Input::MouseMove);
    EXPECT_EQ(events[0].a, -5);
    EXPECT_EQ(events[0].b, 40000 - 65536) << "signed 16-bit";
    EXPECT_EQ(events[1].type, Input::MouseDown);
    EXPECT_EQ(events[1].extra1, 1);
    EXPECT_EQ(events[2].extra1, 2);
    EXPECT_EQ(events[2].a, 3);
    EXPECT_EQ(events[2].b, 4);
    EXPECT_EQ(events[3].type, Input::MouseUp);
    EXPECT_EQ(events[3].extra1, 3);
    EXPECT_EQ(events[3].a, -32768);
    EXPECT_EQ(events[3].b, 32767);
    EXPECT_TRUE(events[4].flag);
    EXPECT_FALSE(events[5].flag);
    EXPECT_TRUE(events[6].flag);
}

TEST_F(WindowProcTest, WindowMessages)
{
    int other = 0;
    // For an activation, lParam names the other window involved. A foreign one gives no event,
    // while null and the window itself do. Of the eight messages sent here, this one and
    // GetMinMaxInfo, which answers through its struct, leave no event, so six remain.
    EXPECT_EQ(Send(Msg::Activate, 1, reinterpret_cast<LParam>(&other)), 0);
    Send(Msg::Activate, 1, 0);
    Send(Msg::Activate, kWaInactive, 0);
    Send(Msg::Activate, 2, reinterpret_cast<LParam>(window));
    Send(Msg::Size, 0, PackPoint(65535, 600));
    Send(Msg::Close, 0, 0);
    Send(Msg::Quit, 0, 0);
    MinMaxInfo info{};
    Send(Msg::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(info.minTrackSize.x, 640);
    EXPECT_EQ(info.minTrackSize.y, 480);
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 6u) << "activation by another window makes no event";
    EXPECT_EQ(events[0].type, Input::Activate);
    EXPECT_TRUE(events[0].flag);
    EXPECT_FALSE(events[1].flag);
    EXPECT_TRUE(events[2].flag) << "activated by a click is active too";
    EXPECT_EQ(events[3].type, Input::SizeChanged);
    // The size is unsigned, unlike mouse coordinates, where the same bits would read as -1.
    EXPECT_EQ(events[3].a, 65535) << "unsigned";
    EXPECT_EQ(events[3].b, 600);
    EXPECT_EQ(events[4].type, Input::Close);
    EXPECT_EQ(events[5].type, Input::Quit);
}

TEST_F(WindowProcTest, MinimiseGivesAnEmptySizeThenMinimize)
{
    // Windows keeps the low four bits of a system command for itself. The 0x2 checks that the
    // command is recognised with such bits set.
    Send(Msg::SysCommand, SysCmd::Minimize | 0x2, 0);
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Input::SizeChanged);
    EXPECT_EQ(events[0].a, 0);
    EXPECT_EQ(events[0].b, 0);
    EXPECT_EQ(events[1].type, Input::Minimize);
    Send(Msg::SysCommand, SysCmd::Maximize, 0);
    EXPECT_TRUE(Events().empty());
    // The layer's own minimise is no user command.
    std::vector<Message> notices;
    MakeMinimizedMessages(window, notices);
    EXPECT_TRUE(notices.empty());
}

TEST_F(WindowProcTest, ThreeDroppedFilesShareThePoint)
{
    std::string base = FileSystem::GetCurrentDirectory();
    // Cuts the last folder off the base, so a file in the parent has to come out with "../" in
    // front.
    std::string parent = base.substr(0, base.rfind('/'));
    std::string longName(300, 'x');
    // Paths come out relative to the base folder, with backslashes turned into slashes, and the
    // 300-character name checks that a long path arrives whole. The space after \xBC belongs to
    // the file name, and it also ends the hex escape, which would otherwise take in the letters b
    // and e.
    DropHandle drop = CreateDrop({base + "/Levels/Arena.lvl", parent + "/Readme.txt",
                                  base + "/Sounds/\xC3\xBC ber\\weg.wav", base + "/" + longName + "/f"},
                                 Point{12, -3});
    Send(Msg::DropFiles, DropToWParam(drop), 0);
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 4u);
    const std::string expected[] = {"Levels/Arena.lvl", "../Readme.txt", "Sounds/\xC3\xBC ber/weg.wav",
                                    longName + "/f"};
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].type, Input::FileDropped);
        EXPECT_EQ(events[i].extra1, 12);
        EXPECT_EQ(events[i].extra2, -3);
        ASSERT_NE(events[i].path, nullptr);
        EXPECT_EQ(*events[i].path, expected[i]);
        delete events[i].path;
    }
}

// The base folder of dropped files is fixed once per process, so this runs in a process of its own.
using WindowProcDeathTest = WindowProcTest;

TEST_F(WindowProcDeathTest, FirstDropFixesTheBaseEvenWithoutFiles)
{
    // The checks give a bool instead of using EXPECT, because the child process of the death test
    // reports back by its exit code. They sit in a lambda so that the temporary folder and the
    // working directories are cleaned up when it returns; std::exit does not destroy local
    // objects.
    auto run = [this]
    {
        namespace fs = std::filesystem;
        TestSupport::TempDirectory temp;
        fs::create_directories(temp.Path() / "first");
        fs::create_directories(temp.Path() / "second");
        TestSupport::ScopedWorkingDirectory inFirst(temp.Path() / "first");
        std::string file = FileSystem::GetCurrentDirectory() + "/Arena.lvl";
        Send(Msg::DropFiles, DropToWParam(CreateDrop({}, Point{})), 0);
        // The file lies in "first", but the working directory is now "second". With the base still
        // at "first" the path is "Arena.lvl"; a base taken anew would give "../first/Arena.lvl".
        // The file need not exist for this.
        TestSupport::ScopedWorkingDirectory inSecond(temp.Path() / "second");
        Send(Msg::DropFiles, DropToWParam(CreateDrop({file}, Point{})), 0);
        std::vector<InputEvent> events = Events();
        bool relativeToFirst =
            events.size() == 2 && events[1].path != nullptr && *events[1].path == "Arena.lvl";
        for (InputEvent& event : events)
            delete event.path;
        return relativeToFirst;
    };
    EXPECT_EXIT(std::exit(run() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowProcTest, DropWithoutFileOrWithUnreadablePath)
{
    // A drop without files still makes one event, which carries the point but no path.
    Send(Msg::DropFiles, DropToWParam(CreateDrop({}, Point{1, 2})), 0);
    // A path that is not text arrives without a path instead of as "?".
    Send(Msg::DropFiles, DropToWParam(CreateDrop({"/tmp/\xFF\xFE"}, Point{})), 0);
    std::vector<InputEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Input::FileDropped);
    EXPECT_EQ(events[0].path, nullptr);
    EXPECT_EQ(events[0].extra1, 1);
    EXPECT_EQ(events[1].type, Input::FileDropped);
    EXPECT_EQ(events[1].path, nullptr);
}

TEST_F(WindowProcTest, DetachedWindowMakesNoEvents)
{
    // The procedure finds its queue through the window's user data, so without it there is nowhere
    // to put an event.
    SetWindowUserData(window, nullptr);
    Send(Msg::KeyDown, 0x41, 1);
    Send(Msg::Close, 0, 0);
    // The default procedure releases a drop that nobody takes.
    Send(Msg::DropFiles, DropToWParam(CreateDrop({"/tmp/a"}, Point{})), 0);
    SetWindowUserData(window, &queue);
    EXPECT_TRUE(Events().empty());
}

// The layer's messages for real key positions, through the procedure.
TEST_F(WindowProcTest, LayerKeysThroughTheProcedure)
{
    const std::pair<int, int32_t> cases[] = {{229, 0xA1}, {225, 0xA0}, {228, 0xA3}, {230, 0xA5}, {4, 0x41}};
    for (const auto& [scancode, key] : cases)
    {
        // Press, held repeat and release of one key. The repeat has to vanish on the way, so two
        // events remain, both with the code of the key's own side.
        std::vector<Message> messages;
        MakeKeyMessages(window, scancode, true, false, false, messages);
        MakeKeyMessages(window, scancode, true, true, false, messages);
        MakeKeyMessages(window, scancode, false, false, false, messages);
        for (const Message& message : messages)
            Send(message.message, message.wParam, message.lParam);
        std::vector<InputEvent> events = Events();
        ASSERT_EQ(events.size(), 2u) << scancode;
        EXPECT_EQ(events[0].type, Input::KeyDown);
        EXPECT_EQ(events[0].key, key) << scancode;
        EXPECT_EQ(events[1].type, Input::KeyUp);
        EXPECT_EQ(events[1].key, key) << scancode;
    }
    std::vector<Message> f10;
    MakeKeyMessages(window, 67, true, false, false, f10);
    MakeKeyMessages(window, 67, false, false, false, f10);
    for (const Message& message : f10)
        Send(message.message, message.wParam, message.lParam);
    EXPECT_TRUE(Events().empty()) << "F10 alone";
}
} // namespace
