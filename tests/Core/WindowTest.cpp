/*
 * Compares what a Window object remembers, its rect, style and fullscreen flag, with what the
 * platform reports for its live handle. Entering fullscreen saves the windowed rectangle and
 * styles, and leaving it puts them back, so the tests move or alter the window in between to show
 * when a save happens.
 */
#include "Core/Window.h"
#include "Platform/WindowConstants.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
using namespace Platform;

// The style of a new window with a frame, without the Visible bit.
constexpr int32_t kFramedStyle = 0x06CF0000;
constexpr int32_t kExStyle = 0x310;

// Reads the live rectangle; window.rect is the saved one and can differ from it.
Rect WindowRect(const Window& window)
{
    Rect rect;
    GetWindowRect(window.handle, rect);
    return rect;
}

void ExpectRect(const Rect& rect, int left, int top, int right, int bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

TEST(Window, CreatedHiddenWithItsSizeAndStyles)
{
    Window& first = TestSupport::SharedWindow();      // registers the class
    Window second = Window::Create(1366, 768, false); // no second registration, no fatal error
    ASSERT_NE(second.handle, nullptr);
    EXPECT_NE(second.handle, first.handle);
    EXPECT_EQ(second.style, kFramedStyle) << "not visible until the main loop shows it";
    EXPECT_EQ(second.exStyle, kExStyle);
    // The live style is checked too, since the stored field alone would not prove that the window
    // is hidden.
    EXPECT_EQ(GetWindowLong(second.handle, kGwlStyle) & Style::Visible, 0);
    ExpectRect(second.rect, 0, 0, 1366, 768);
    ExpectRect(WindowRect(second), 0, 0, 1366, 768);
    EXPECT_FALSE(second.fullscreen);

    Window moved(std::move(second));
    EXPECT_EQ(second.handle, nullptr) << "the moved-from window forgets its handle";
    EXPECT_NE(moved.handle, nullptr);
}

TEST(Window, FullscreenCoversTheMonitorAndWindowedRestores)
{
    Window window = Window::Create(800, 600, false);
    // The arguments are position and size, while a Rect holds edges: 30 + 700 = 730 and 40 + 500 =
    // 540, the values expected below.
    SetWindowPos(window.handle, 30, 40, 700, 500, Pos::NoZOrder);
    window.SetFullscreen(true);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(GetWindowLong(window.handle, kGwlStyle), kFramedStyle & ~0xC40000)
        << "no caption, no thick frame";
    EXPECT_EQ(GetWindowLong(window.handle, kGwlExStyle), kExStyle & ~0x20301);
    Rect monitor = GetMonitorRect(window.handle);
    ExpectRect(WindowRect(window), monitor.left, monitor.top, monitor.right, monitor.bottom);
    EXPECT_EQ(window.style, kFramedStyle) << "the windowed style is kept";
    ExpectRect(window.rect, 30, 40, 730, 540);

    // The same state again changes nothing, in particular it saves nothing.
    SetWindowPos(window.handle, 5, 5, 300, 300, Pos::NoZOrder);
    // A second save would store the new position as 5, 5, 305, 305.
    window.SetFullscreen(true);
    ExpectRect(window.rect, 30, 40, 730, 540);

    window.SetFullscreen(false);
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(GetWindowLong(window.handle, kGwlStyle), kFramedStyle);
    EXPECT_EQ(GetWindowLong(window.handle, kGwlExStyle), kExStyle);
    // The restore uses the saved rectangle and ignores the move made during fullscreen.
    ExpectRect(WindowRect(window), 30, 40, 730, 540);

    // A marker unlike the live style, so a save would visibly overwrite it.
    window.style = 0x1234;
    window.SetFullscreen(false);
    EXPECT_EQ(window.style, 0x1234) << "leaving a windowed state saves nothing either";
}

TEST(Window, StartedFullscreenComesBackVisibleAndFramed)
{
    Window window = Window::Create(800, 600, true);
    EXPECT_TRUE(window.fullscreen);
    // With no earlier windowed position to save, the rectangle comes from the requested size at
    // the origin.
    ExpectRect(window.rect, 0, 0, 800, 600);
    // The main loop shows the window through the saved style.
    window.style |= Style::Visible;
    ShowWindow(window.handle, Show::Show);
    // The restore applies the stored style, so the Visible bit has to be in it or the window would
    // vanish on leaving fullscreen.
    window.SetFullscreen(false);
    int32_t style = GetWindowLong(window.handle, kGwlStyle);
    EXPECT_NE(style & Style::Visible, 0);
    EXPECT_NE(style & Style::Caption, 0);
    EXPECT_NE(style & Style::ThickFrame, 0);
    ExpectRect(WindowRect(window), 0, 0, 800, 600);
    ShowWindow(window.handle, Show::Hide);
}
} // namespace
