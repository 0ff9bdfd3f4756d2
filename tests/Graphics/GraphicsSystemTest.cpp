/*
 * Covers the graphics system's life from construction to shutdown, its camera and its program
 * switching. The first tests use a system without a window, to pin down what it does before
 * Initialize and Resize: default values, finite results and clear failures. The GraphicsPixels
 * tests use the fixture's running system with a view of 1280 by 720, and compare the camera's
 * arithmetic with pixels that were really drawn.
 */
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsFixture.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::LogCapture;

TEST(GraphicsSystem, StartsWithTheDocumentedState)
{
    Graphics::GraphicsSystem graphics;
    EXPECT_STREQ(graphics.GetName(), "Graphics");
    EXPECT_EQ(graphics.GetScreenWidth(), 0u);
    EXPECT_EQ(graphics.GetScreenHeight(), 0u);
    EXPECT_FLOAT_EQ(graphics.GetViewHeight(), 20.0f);
    EXPECT_TRUE(graphics.GetVSync());
    EXPECT_EQ(graphics.GetCurrentProgram(), nullptr);
}

TEST(GraphicsSystem, InitializeWithoutWindowFailsWithALine)
{
    LogCapture log;
    Graphics::GraphicsSystem graphics;
    EXPECT_FALSE(graphics.Initialize(nullptr));
    EXPECT_TRUE(log.Contains("Graphics", Debug::Level::Error, "Failed to Initialize: No Window passed"));
}

TEST(GraphicsSystem, ScreenToWorldBeforeTheFirstResizeIsFinite)
{
    Graphics::GraphicsSystem graphics;
    // The screen size is still 0 by 0, so a plain division by it would give infinity or NaN. The
    // pixels include the origin, a usual centre and one far outside.
    for (vec2 pixel : {vec2{0.0f, 0.0f}, vec2{640.0f, 360.0f}, vec2{-5.0f, 1e6f}})
    {
        vec2 world = graphics.ScreenToWorld(pixel);
        EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
    }
    // The profile overlay divides by the screen size too.
    std::vector<Debug::ProfileNode> nodes(2);
    nodes[0].ns = 10;
    nodes[0].children = {1};
    nodes[1].ns = 5;
    graphics.DrawProfiler(nodes);
    ASSERT_EQ(graphics.debugSquares.size(), 1u);
    const Graphics::DebugSquare& bar = graphics.debugSquares[0];
    for (float v : {bar.position.x, bar.position.y, bar.scale.x, bar.scale.y})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(GraphicsSystemDeathTest, SwapWithoutContextIsFatal)
{
    EXPECT_DEATH(
        TestSupport::RunUncaught(
            []
            {
                Graphics::GraphicsSystem graphics;
                graphics.SwapBuffers();
            }),
        "\\[Graphics\\] \\[Fatal\\]: Exception: Failed to swap Buffers: Device context has not been created "
        "yet!");
}

using GraphicsPixels = TestSupport::GraphicsFixture;

TEST_F(GraphicsPixels, ClearFillsTheViewWithTheClearColour)
{
    graphics.Clear();
    // Two opposite corners and the middle, so a viewport smaller than the view would show.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 359}, std::pair{1279, 719}})
        EXPECT_TRUE(Near(Pixel(x, y), TestSupport::kBackground)) << x << "," << y;
}

TEST_F(GraphicsPixels, CameraSpansTheDocumentedView)
{
    EXPECT_EQ(graphics.GetScreenWidth(), 1280u);
    EXPECT_EQ(graphics.GetScreenHeight(), 720u);
    vec2 centre = graphics.ScreenToWorld({640.0f, 360.0f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    vec2 topLeft = graphics.ScreenToWorld({0.0f, 0.0f});
    // Half the height is 10 units, and half the width is 10 * 1280 / 720 = 17.78. Pixel rows count
    // downwards while world y points up, so row 0 is y = +10.
    EXPECT_NEAR(topLeft.x, -17.7777f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 10.0f, 1e-5f);
    vec2 bottomRight = graphics.ScreenToWorld({1280.0f, 720.0f});
    EXPECT_NEAR(bottomRight.x, 17.7777f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, -10.0f, 1e-5f);

    // Filled squares at the view's corners show up in the corner pixels.
    graphics.Clear();
    // This square spans x from -18 to -16 and y from 8.2 to 10.2, reaching past the corner. Pixel
    // (2, 2) is about (-17.72, 9.94) and lies inside it.
    graphics.debugSquares.push_back({{-17.0f, 9.2f}, {2.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, false});
    graphics.debugSquares.push_back({{17.0f, -9.2f}, {2.0f, 2.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, false});
    DrawQueues();
    EXPECT_TRUE(Near(Pixel(2, 2), TestSupport::kRed));
    EXPECT_TRUE(Near(Pixel(1277, 717), TestSupport::kBlue));
}

TEST_F(GraphicsPixels, CameraMovesTheView)
{
    graphics.SetCamera({10.0f, 5.0f}, 10.0f);
    vec2 centre = graphics.ScreenToWorld({640.0f, 360.0f});
    EXPECT_NEAR(centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 5.0f, 1e-5f);
    graphics.Clear();
    // 72 pixels per world unit now: a 1 by 1 square at the camera covers the centre 72 by 72 pixels.
    graphics.debugSquares.push_back({{10.0f, 5.0f}, {1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, 0.0f, false});
    DrawQueues();
    // The square reaches 36 pixels from the centre each way: 34 is inside, 38 outside. At the old
    // scale it would reach 18, and the first probe would fail.
    EXPECT_TRUE(Near(Pixel(640 - 34, 360 - 34), TestSupport::kGreen));
    EXPECT_TRUE(Near(Pixel(640 + 38, 360), TestSupport::kBackground));
}

TEST_F(GraphicsPixels, MinimisedResizeChangesNothing)
{
    graphics.Resize(0, 0);
    // One side of 0 is enough to ignore the call; the width of 800 must not be taken over either.
    graphics.Resize(800, 0);
    EXPECT_EQ(graphics.GetScreenWidth(), 1280u);
    EXPECT_EQ(graphics.GetScreenHeight(), 720u);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Elements 2 and 3 of the viewport are its width and height.
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 720);
    vec2 topLeft = graphics.ScreenToWorld({0.0f, 0.0f});
    EXPECT_NEAR(topLeft.x, -17.7777f, 1e-3f);
}

TEST_F(GraphicsPixels, UseProgramSwitchesOnlyOnChange)
{
    graphics.UseProgram(graphics.textureProgram);
    EXPECT_EQ(graphics.GetCurrentProgram(), &graphics.textureProgram);
    // Another program made current behind the switch is not undone by asking for the current one again.
    Graphics::glUseProgram(graphics.debugProgram.id);
    // UseProgram compares with the program it remembers and does not ask OpenGL, so this call does
    // nothing and the debug program stays bound. Code that calls glUseProgram directly therefore
    // leaves the two out of step.
    graphics.UseProgram(graphics.textureProgram);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), graphics.debugProgram.id);
    graphics.UseProgram(graphics.debugProgram);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), graphics.debugProgram.id);
    EXPECT_EQ(graphics.GetCurrentProgram(), &graphics.debugProgram);
}

TEST_F(GraphicsPixels, ShutdownSaysSo)
{
    LogCapture log;
    // TearDown calls Shutdown again afterwards, so a second call has to be harmless.
    graphics.Shutdown();
    EXPECT_TRUE(log.Contains("Graphics", Debug::Level::Info, "Graphics is cleaning up"));
}
} // namespace
