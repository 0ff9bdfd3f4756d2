/*
 * Checks how notices about keys, text, mouse, focus, minimising and dropped files become window
 * messages in the Win32 form. The functions under test append to a list passed in by the caller,
 * and a notice that means nothing adds no entry. The layer also remembers things between calls,
 * such as whether Alt is held, the last mouse position and its own recent window changes, so the
 * order of calls inside a test matters. The tests share one window, and those that change its
 * style on purpose put it back.
 */
#include "Platform/InputMessages.h"
#include "Core/Window.h"
#include "Platform/DropFiles.h"
#include "Platform/WindowConstants.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using namespace Platform;

// Key positions in the USB HID numbering that the layer takes.
constexpr int kScanA = 4;
// The digit row runs from 1 to 9 and ends with 0, which is why 0 appears below as 39.
constexpr int kScan7 = 36;
constexpr int kScanReturn = 40;
constexpr int kScanEscape = 41;
constexpr int kScanBackspace = 42;
constexpr int kScanTab = 43;
constexpr int kScanSpace = 44;
constexpr int kScanF1 = 58;
constexpr int kScanF4 = 61;
constexpr int kScanF10 = 67;
constexpr int kScanF11 = 68;
constexpr int kScanPause = 72;
constexpr int kScanLeft = 80;
constexpr int kScanKpEnter = 88;
// The right-hand modifiers have the codes of the left-hand ones plus 4.
constexpr int kScanLCtrl = 224;
constexpr int kScanLShift = 225;
constexpr int kScanLAlt = 226;
constexpr int kScanRCtrl = 228;
constexpr int kScanRShift = 229;
constexpr int kScanRAlt = 230;

// The same window on every call, so its style and what the layer remembers about it carry over
// from one test to the next.
WindowHandle Handle()
{
    return TestSupport::SharedWindow().handle;
}

struct KeyCase
{
    int scancode;
    uint32_t virtualKey;
    bool extended;
};

TEST(InputMessages, VirtualKeysAndExtendedBit)
{
    // Letters and digits have their ASCII codes as virtual keys, so A + 25 gives 0x5A, the Z, and
    // code 39 gives 0x30, the 0. Left and right modifiers share one virtual key, as do Return and
    // keypad Enter; just the extended bit tells them apart.
    const KeyCase cases[] = {
        {kScanA, 0x41, false},      {kScanA + 25, 0x5A, false}, {kScan7, 0x37, false},
        {39, 0x30, false},          {kScanF1, 0x70, false},     {69, 0x7B, false},
        {kScanF11, 0x7A, false},    {kScanSpace, 0x20, false},  {kScanReturn, 0x0D, false},
        {kScanEscape, 0x1B, false}, {kScanTab, 0x09, false},    {kScanBackspace, 0x08, false},
        {kScanPause, 0x13, false},  {kScanLeft, 0x25, true},    {79, 0x27, true},
        {81, 0x28, true},           {82, 0x26, true},           {kScanKpEnter, 0x0D, true},
        {kScanLShift, 0x10, false}, {kScanRShift, 0x10, true},  {kScanLCtrl, 0x11, false},
        {kScanRCtrl, 0x11, true},   {kScanLAlt, 0x12, false},   {kScanRAlt, 0x12, true},
    };
    for (const KeyCase& c : cases)
    {
        std::vector<Message> out;
        MakeKeyMessages(Handle(), c.scancode, true, false, false, out);
        ASSERT_FALSE(out.empty()) << c.scancode;
        // Only the first message is looked at, because keys such as Return and Tab add a character
        // message after it.
        EXPECT_EQ(out[0].wParam, c.virtualKey) << c.scancode;
        EXPECT_EQ((out[0].lParam & kKeyExtended) != 0, c.extended) << c.scancode;
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.virtualKey);
    }
    EXPECT_EQ(VirtualKeyFromScancode(0), 0u);
    std::vector<Message> none;
    MakeKeyMessages(Handle(), 0, true, false, false, none);
    EXPECT_TRUE(none.empty()) << "a key without a code makes no message";
}

struct KeyBitsCase
{
    const char* name;
    int scancode;
    bool down;
    bool repeat;
    bool altHeld;
    uint32_t message;
    LParam bits; // of kKeyAltHeld, kKeyPrevious and kKeyReleased
};

TEST(InputMessages, KeyMessagesAndTheirBits)
{
    // Leaves out the other parts of lParam, such as the extended bit, which would differ from key
    // to key.
    const LParam mask = kKeyAltHeld | kKeyPrevious | kKeyReleased;
    // A release has the previous-state bit as well as the released bit. Alt itself counts as held
    // in its own messages, both down and up, although the cases pass false for it. F10 makes
    // system messages without Alt, but then lacks the Alt bit.
    const KeyBitsCase cases[] = {
        {"press", kScanA, true, false, false, Msg::KeyDown, 0},
        {"repeat", kScanA, true, true, false, Msg::KeyDown, kKeyPrevious},
        {"release", kScanA, false, false, false, Msg::KeyUp, kKeyPrevious | kKeyReleased},
        {"with Alt", kScanF4, true, false, true, Msg::SysKeyDown, kKeyAltHeld},
        {"release with Alt", kScanF4, false, false, true, Msg::SysKeyUp,
         kKeyAltHeld | kKeyPrevious | kKeyReleased},
        {"Alt itself", kScanLAlt, true, false, false, Msg::SysKeyDown, kKeyAltHeld},
        {"Alt released", kScanLAlt, false, false, false, Msg::SysKeyUp,
         kKeyAltHeld | kKeyPrevious | kKeyReleased},
        {"F10 alone", kScanF10, true, false, false, Msg::SysKeyDown, 0},
        {"F10 released", kScanF10, false, false, false, Msg::SysKeyUp, kKeyPrevious | kKeyReleased},
        {"Alt repeat", kScanRAlt, true, true, true, Msg::SysKeyDown, kKeyAltHeld | kKeyPrevious},
    };
    for (const KeyBitsCase& c : cases)
    {
        std::vector<Message> out;
        MakeKeyMessages(Handle(), c.scancode, c.down, c.repeat, c.altHeld, out);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].message, c.message) << c.name;
        EXPECT_EQ(out[0].lParam & mask, c.bits) << c.name;
        // The low word stays 1 even for an auto-repeat, which is told by the previous-state bit
        // instead.
        EXPECT_EQ(out[0].lParam & 0xFFFF, 1) << c.name << ": repeat count";
    }
}

TEST(InputMessages, ControlCharactersFollowTheirKeys)
{
    // Keypad Enter makes the same character, 13, as Return.
    const std::pair<int, uint32_t> cases[] = {
        {kScanBackspace, 8}, {kScanTab, 9}, {kScanReturn, 13}, {kScanKpEnter, 13}, {kScanEscape, 27}};
    for (const auto& [scancode, character] : cases)
    {
        std::vector<Message> out;
        // Down and repeat are both true here, so this is a held key and not its first press.
        MakeKeyMessages(Handle(), scancode, true, true, false, out);
        ASSERT_EQ(out.size(), 2u) << scancode << ": auto-repeat makes characters too";
        EXPECT_EQ(out[0].message, Msg::KeyDown);
        EXPECT_EQ(out[1].message, Msg::Char);
        EXPECT_EQ(out[1].wParam, character);

        out.clear();
        MakeKeyMessages(Handle(), scancode, false, false, false, out);
        EXPECT_EQ(out.size(), 1u) << "a release makes no character";
        out.clear();
        MakeKeyMessages(Handle(), scancode, true, false, true, out);
        EXPECT_EQ(out.size(), 1u) << "nor a key with Alt";
    }
    std::vector<Message> letter;
    MakeKeyMessages(Handle(), kScanA, true, false, false, letter);
    EXPECT_EQ(letter.size(), 1u) << "letters come from text input";
}

TEST(InputMessages, TextBecomesOneCharacterPerUtf16Unit)
{
    std::vector<Message> out;
    MakeTextMessages(Handle(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", out); // a, e acute, euro, emoji
    // The emoji is U+1F600, beyond 16 bits, and needs two units: 0x1F600 - 0x10000 = 0xF600, whose
    // upper ten bits give 0xD800 + 0x3D = 0xD83D and whose lower ten give 0xDC00 + 0x200 = 0xDE00.
    // The other three characters fit in one unit each.
    std::vector<WParam> units;
    for (const Message& message : out)
    {
        EXPECT_EQ(message.message, Msg::Char);
        units.push_back(message.wParam);
    }
    EXPECT_EQ(units, (std::vector<WParam>{0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00}));

    // In turn: a sequence cut off after its first byte, an encoded surrogate, an overlong form of
    // a one-byte character, and a value above U+10FFFF.
    for (const char* malformed : {"\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"})
    {
        std::vector<Message> none;
        MakeTextMessages(Handle(), malformed, none);
        EXPECT_TRUE(none.empty()) << "malformed text makes nothing";
    }
}

TEST(InputMessages, TextTypedWithAltHeldIsASystemCharacter)
{
    // MakeTextMessages isn't told about Alt, so the layer has to remember it from the key messages
    // before the text. The same "a" is sent twice, once with Alt down and once after its release,
    // and has to give SysChar first and Char second.
    std::vector<Message> out;
    MakeKeyMessages(Handle(), kScanLAlt, true, false, true, out);
    MakeKeyMessages(Handle(), kScanA, true, false, true, out);
    MakeTextMessages(Handle(), "a", out);
    MakeKeyMessages(Handle(), kScanA, false, false, true, out);
    MakeKeyMessages(Handle(), kScanLAlt, false, false, false, out);
    MakeKeyMessages(Handle(), kScanA, true, false, false, out);
    MakeTextMessages(Handle(), "a", out);
    std::vector<uint32_t> messages;
    for (const Message& message : out)
        messages.push_back(message.message);
    EXPECT_EQ(messages, (std::vector<uint32_t>{Msg::SysKeyDown, Msg::SysKeyDown, Msg::SysChar, Msg::SysKeyUp,
                                               Msg::SysKeyUp, Msg::KeyDown, Msg::Char}));
}

TEST(InputMessages, MouseCoordinatesAreSigned16BitWords)
{
    std::vector<Message> out;
    MakeMouseMoveMessage(Handle(), -5, 40, out);
    MakeMouseButtonMessage(Handle(), 1, true, 10, -2, out);
    MakeMouseButtonMessage(Handle(), 2, true, 0, 0, out);
    MakeMouseButtonMessage(Handle(), 3, false, 0, 0, out);
    MakeMouseButtonMessage(Handle(), 4, true, 0, 0, out); // a side button
    // Five calls but four messages: the side button makes none.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].message, Msg::MouseMove);
    // x is in the low word and y in the high word, each in two's complement: -5 is 0xFFFB and 40
    // is 0x0028. In the same way 10 and -2 below give 0x000A and 0xFFFE.
    EXPECT_EQ(out[0].lParam, 0x0028FFFB);
    EXPECT_EQ(out[1].message, Msg::LButtonDown);
    EXPECT_EQ(out[1].lParam, static_cast<LParam>(0xFFFE000A));
    EXPECT_EQ(out[2].message, Msg::MButtonDown) << "SDL numbers the middle button 2";
    EXPECT_EQ(out[3].message, Msg::RButtonUp) << "and the right one 3";
}

TEST(InputMessages, WheelInMultiplesOf120)
{
    // One notch is 120, stored as a signed 16-bit value: -1 gives -120 = 0xFF88 and -3 gives -360
    // = 0xFE98. 1000 notches would be 120000, which doesn't fit, so it stops at 0x7FFF instead of
    // wrapping round to some other distance or direction.
    const std::pair<int, uint16_t> cases[] = {{1, 120}, {-1, 0xFF88}, {2, 240}, {-3, 0xFE98}, {1000, 0x7FFF}};
    for (const auto& [notches, highWord] : cases)
    {
        std::vector<Message> out;
        MakeWheelMessage(Handle(), notches, Point{3, 4}, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, Msg::MouseWheel);
        EXPECT_EQ((out[0].wParam >> 16) & 0xFFFF, highWord) << notches;
    }
    std::vector<Message> none;
    MakeWheelMessage(Handle(), 0, Point{}, none);
    EXPECT_TRUE(none.empty()) << "no message for a zero movement";
}

TEST(InputMessages, OnlyTheUsersMinimiseIsTheMinimiseCommand)
{
    // Without a minimise call of the layer's own before it, the notice counts as the user's and
    // becomes the system command.
    std::vector<Message> out;
    MakeMinimizedMessages(Handle(), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, Msg::SysCommand);
    EXPECT_EQ(out[0].wParam, SysCmd::Minimize);

    // The window's own minimise calls (closing the game window, the minimise command's default
    // handling) are followed by a minimised notice that is not the user's.
    CloseWindow(Handle());
    // Emptied before each step, so that the checks see the messages of one notice alone.
    out.clear();
    MakeMinimizedMessages(Handle(), out);
    EXPECT_TRUE(out.empty());
    ShowWindow(Handle(), Show::Minimize);
    out.clear();
    MakeMinimizedMessages(Handle(), out);
    EXPECT_TRUE(out.empty());
    // No call comes before this notice: the one pending from ShowWindow was used up by the notice
    // above, so one call holds back one notice.
    out.clear();
    MakeMinimizedMessages(Handle(), out);
    EXPECT_EQ(out.size(), 1u) << "the next one is the user's again";
}

TEST(InputMessages, FocusAndMinimiseNoticesOfTheLayersOwnChangesAreKeptBack)
{
    std::vector<Message> out;
    MakeFocusMessages(Handle(), false, out);
    MakeFocusMessages(Handle(), true, out);
    ASSERT_EQ(out.size(), 2u) << "the user's own focus changes";
    EXPECT_EQ(out[0].message, Msg::Activate);
    // The low value tells the direction: inactive for losing the focus, 1 for gaining it.
    EXPECT_EQ(out[0].wParam, kWaInactive);
    EXPECT_EQ(out[1].wParam, 1u);

    // A style change and a move, as entering and leaving fullscreen make them.
    for (int change = 0; change < 2; ++change)
    {
        // The exclusive or flips the frame bit, whatever it was, so that the style really changes.
        // The same line after the loop flips it back for the tests that follow.
        if (change == 0)
            SetWindowLong(Handle(), kGwlStyle, GetWindowLong(Handle(), kGwlStyle) ^ Style::ThickFrame);
        else
            SetWindowPos(Handle(), 0, 0, 640, 480, 0x34);
        out.clear();
        // The notices a window change can bring along: focus lost, minimised, focus back. None of
        // them may reach the program as if the user had done it.
        MakeFocusMessages(Handle(), false, out);
        MakeMinimizedMessages(Handle(), out);
        MakeFocusMessages(Handle(), true, out);
        EXPECT_TRUE(out.empty()) << change;
    }
    SetWindowLong(Handle(), kGwlStyle, GetWindowLong(Handle(), kGwlStyle) ^ Style::ThickFrame);

    // Later ones are the user's again.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // Restoring the style above was one more change by the layer itself, so the wait has to stand
    // between it and these notices. They are kept back for a while after a change, not for good.
    out.clear();
    MakeFocusMessages(Handle(), false, out);
    MakeFocusMessages(Handle(), true, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(InputMessages, ShowingAndHidingSetTheVisibleStyle)
{
    // The whole style is saved and put back, because showing and hiding change it for the window
    // that all tests use.
    int32_t before = GetWindowLong(Handle(), kGwlStyle);
    ShowWindow(Handle(), Show::Show);
    EXPECT_NE(GetWindowLong(Handle(), kGwlStyle) & Style::Visible, 0);
    ShowWindow(Handle(), Show::Hide);
    EXPECT_EQ(GetWindowLong(Handle(), kGwlStyle) & Style::Visible, 0);
    SetWindowLong(Handle(), kGwlStyle, before);
}

TEST(InputMessages, DropCollectsTheFilesOfOneDrop)
{
    WindowHandle window = Handle();
    std::vector<Message> out;
    // The drop functions take no position, so this move supplies the one expected below. Its own
    // message is cleared away before the drop.
    MakeMouseMoveMessage(window, 30, 40, out);
    out.clear();
    BeginDrop(window);
    AddDropFile(window, "/tmp/a.txt");
    AddDropFile(window, "/tmp/b.txt");
    CompleteDrop(window, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, Msg::DropFiles);
    // The message carries the drop in its wParam, and the receiver owns it from here on: it has to
    // make its queries first and then end with DragFinish.
    DropHandle drop = DropFromWParam(out[0].wParam);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 2u);
    Point point;
    ASSERT_TRUE(DragQueryPoint(drop, point));
    EXPECT_EQ(point.x, 30) << "the last mouse position";
    EXPECT_EQ(point.y, 40);
    DragFinish(drop);

    out.clear();
    BeginDrop(window);
    CompleteDrop(window, out);
    EXPECT_TRUE(out.empty()) << "a drop without files (text only) makes no message";
}

TEST(InputMessages, WindowWithoutAcceptFilesGetsNoDrop)
{
    WindowHandle window = Handle();
    // Saved so that the window accepts files again afterwards; the drop test above gets no message
    // without that style.
    int32_t exStyle = GetWindowLong(window, kGwlExStyle);
    SetWindowLong(window, kGwlExStyle, exStyle & ~ExStyle::AcceptFiles);
    std::vector<Message> out;
    BeginDrop(window);
    AddDropFile(window, "/tmp/a.txt");
    CompleteDrop(window, out);
    SetWindowLong(window, kGwlExStyle, exStyle);
    EXPECT_TRUE(out.empty());
}

TEST(DropFiles, QueriesShapedAfterTheShell)
{
    // Three entries: one with a character of two bytes, one that isn't UTF-8 and an empty one. All
    // three are counted, readable or not.
    DropHandle drop = CreateDrop({"/a/b\xC3\xA9.txt", "/bad\xFF", ""}, Point{7, -8});
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 3u);
    // Nine characters from ten bytes, as the accented letter is one wide character but two bytes
    // in UTF-8.
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 9u) << "length in wide characters, no terminator";
    wchar_t buffer[16];
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, 16), 9u);
    EXPECT_EQ(std::wstring(buffer), L"/a/b\u00E9.txt");
    // A buffer of 4 holds three characters and the terminator, and the result is the number
    // copied, not the full length of 9.
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, 4), 3u) << "cut to the buffer, terminated";
    EXPECT_EQ(std::wstring(buffer), L"/a/");
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 0u) << "a path that is not UTF-8 reads as a failure";
    EXPECT_EQ(DragQueryFile(drop, 3, nullptr, 0), 0u) << "out of range";
    Point point;
    ASSERT_TRUE(DragQueryPoint(drop, point));
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, -8);
    DragFinish(drop);
    // A null drop is answered with false or 0 rather than being read.
    EXPECT_FALSE(DragQueryPoint(nullptr, point));
    EXPECT_EQ(DragQueryFile(nullptr, kDragQueryCount, nullptr, 0), 0u);
}
} // namespace
