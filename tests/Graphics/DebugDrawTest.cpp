/*
 * Checks which debug shapes get queued and how they look once drawn. The arrow tests need no
 * window: they call DebugDrawArrow on a bare GraphicsSystem and read the lines it queued. The
 * DebugPixels tests run on the shared window. Apart from the profiler test, which reads queued
 * squares, they clear the view, push shapes straight into the debug queues, call DrawQueues and
 * read pixels back. Clear has to come first, or a probe for the background could see an earlier
 * drawing.
 */
#include "Graphics/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Graphics::DebugCircle;
using Graphics::DebugLine;
using Graphics::DebugSquare;
using TestSupport::Rgba;

const vec4 kRedColour{1.0f, 0.0f, 0.0f, 1.0f};
const vec4 kBlueColour{0.0f, 0.0f, 1.0f, 1.0f};
const vec4 kGreenColour{0.0f, 1.0f, 0.0f, 1.0f};

// Compares the ends in order, so a line queued from tip to tail fails. The tolerance absorbs
// rounding in the head's geometry.
void ExpectLine(const DebugLine& line, vec2 from, vec2 to)
{
    EXPECT_NEAR(line.from.x, from.x, 1e-5f);
    EXPECT_NEAR(line.from.y, from.y, 1e-5f);
    EXPECT_NEAR(line.to.x, to.x, 1e-5f);
    EXPECT_NEAR(line.to.y, to.y, 1e-5f);
}

TEST(DebugDrawArrow, HeadStrokesPointBackAtFortyFiveDegrees)
{
    Graphics::GraphicsSystem graphics;
    graphics.DebugDrawArrow({0.0f, 0.0f}, {2.0f, 0.0f}, kRedColour);
    graphics.DebugDrawArrow({0.0f, 0.0f}, {0.4f, 0.0f}, kRedColour);
    // Three lines per arrow, the shaft and then two head strokes, so the second arrow starts at
    // index 3.
    ASSERT_EQ(graphics.debugLines.size(), 6u);
    ExpectLine(graphics.debugLines[0], {0.0f, 0.0f}, {2.0f, 0.0f});
    // A stroke runs 0.25 back along the shaft and 0.25 sideways, hence 45 degrees. At length 0.4
    // the offset becomes 0.25 * 0.4 = 0.1.
    ExpectLine(graphics.debugLines[1], {2.0f, 0.0f}, {1.75f, -0.25f});
    ExpectLine(graphics.debugLines[2], {2.0f, 0.0f}, {1.75f, 0.25f});
    // Shorter than 1: the head shrinks with the arrow.
    ExpectLine(graphics.debugLines[4], {0.4f, 0.0f}, {0.3f, -0.1f});
    ExpectLine(graphics.debugLines[5], {0.4f, 0.0f}, {0.3f, 0.1f});
    EXPECT_EQ(graphics.debugLines[1].colour, kRedColour);
}

TEST(DebugDrawArrow, CoincidingEndsQueueNoNaN)
{
    Graphics::GraphicsSystem graphics;
    // The arrow's length is 0, and dividing its direction by that would give NaN.
    graphics.DebugDrawArrow({1.5f, -2.0f}, {1.5f, -2.0f}, kRedColour);
    ASSERT_FALSE(graphics.debugLines.empty());
    for (const DebugLine& line : graphics.debugLines)
    {
        for (float v : {line.from.x, line.from.y, line.to.x, line.to.y})
            EXPECT_TRUE(std::isfinite(v));
    }
}

using DebugPixels = TestSupport::GraphicsFixture;

TEST_F(DebugPixels, ProfilerBarsShowEachNodesShareOfTheFrame)
{
    // Root 10 ms; child A 5 ms with a grandchild of 2.5 ms; child B 2.5 ms.
    std::vector<Debug::ProfileNode> nodes(4);
    nodes[0].ns = 10'000'000;
    nodes[0].children = {1, 3};
    nodes[1].ns = 5'000'000;
    nodes[1].children = {2};
    nodes[2].ns = 2'500'000;
    nodes[3].ns = 2'500'000;
    graphics.DrawProfiler(nodes);
    // Four nodes give three bars: the root stands for the whole frame and gets none.
    ASSERT_EQ(graphics.debugSquares.size(), 3u);
    // The view is 20 units high and 20 * 1280 / 720 = 35.56 wide; a row of 32 pixels is 0.89
    // units.
    const float width = 2.0f * 17.777778f;
    const float row = 32.0f / 720.0f * 20.0f;
    const float left = -17.777778f;
    // The grandchild is queued first (its row lies above its parent's).
    const DebugSquare& grandchild = graphics.debugSquares[0];
    const DebugSquare& a = graphics.debugSquares[1];
    const DebugSquare& b = graphics.debugSquares[2];
    EXPECT_NEAR(a.scale.x, width / 2.0f, 1e-3f);
    EXPECT_NEAR(a.scale.y, row, 1e-4f);
    // Positions are centres: A fills the left half, so its centre lies a quarter of the width from
    // the left edge.
    EXPECT_NEAR(a.position.x, left + width / 4.0f, 1e-3f);
    EXPECT_NEAR(a.position.y, -10.0f + row / 2.0f, 1e-4f);
    // Red is the node's share of the frame and green the rest: 5 of 10 ms gives 0.5 and 0.5.
    EXPECT_EQ(a.colour, (vec4{0.5f, 0.5f, 0.0f, 1.0f}));
    EXPECT_FALSE(a.wireframe);
    EXPECT_NEAR(grandchild.position.x, left + width / 8.0f, 1e-3f);
    EXPECT_NEAR(grandchild.position.y, -10.0f + row * 1.5f, 1e-4f);
    // B starts where A ends, at half the width, and is a quarter wide, so its centre lies an
    // eighth further on.
    EXPECT_NEAR(b.position.x, left + width / 2.0f + width / 8.0f, 1e-3f);
    EXPECT_EQ(b.colour, (vec4{0.25f, 0.75f, 0.0f, 1.0f}));

    graphics.debugSquares.clear();
    graphics.DrawProfiler({});
    EXPECT_TRUE(graphics.debugSquares.empty());
}

TEST_F(DebugPixels, WireframeSquareOutlinesItsRectangle)
{
    graphics.Clear();
    graphics.debugSquares.push_back({{0.0f, 0.0f}, {2.0f, 1.0f}, kRedColour, 0.0f, true});
    DrawQueues();
    // Outline from (-1, -0.5) to (1, 0.5): columns 604 and 676, rows 342 and 378.
    int redOnEdge = 0;
    // The edge may be rasterised one pixel to either side, so one red pixel among three neighbours
    // is enough.
    for (int dx = -1; dx <= 1; ++dx)
        redOnEdge += Near(Pixel(604 + dx, 360), TestSupport::kRed) ? 1 : 0;
    EXPECT_GE(redOnEdge, 1) << "left edge";
    redOnEdge = 0;
    for (int dy = -1; dy <= 1; ++dy)
        redOnEdge += Near(Pixel(640, 342 + dy), TestSupport::kRed) ? 1 : 0;
    EXPECT_GE(redOnEdge, 1) << "top edge";
    EXPECT_TRUE(Near(Pixel(640, 360), TestSupport::kBackground)) << "the inside stays empty";
}

TEST_F(DebugPixels, RotatedSquareTurnsAroundItsCentre)
{
    graphics.Clear();
    // 4 by 0.5 turned by 90 degrees: now 0.5 wide and 4 high.
    graphics.debugSquares.push_back({{0.0f, 0.0f}, {4.0f, 0.5f}, kGreenColour, 1.5707964f, false});
    DrawQueues();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 1.8f), TestSupport::kGreen));
    EXPECT_TRUE(Near(WorldPixel(1.8f, 0.0f), TestSupport::kBackground));
}

TEST_F(DebugPixels, FilledCircleOfFourSegmentsIsADiamond)
{
    graphics.Clear();
    // A circle's scale holds its radii, while a square's scale holds its full width and height.
    graphics.debugCircles.push_back({{0.0f, 0.0f}, {2.0f, 1.0f}, kBlueColour, 0.0f, false, 4});
    DrawQueues();
    // Through (0, 1), (2, 0), (0, -1), (-2, 0).
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBlue));
    EXPECT_TRUE(Near(WorldPixel(1.8f, 0.0f), TestSupport::kBlue));
    EXPECT_TRUE(Near(WorldPixel(-1.8f, 0.0f), TestSupport::kBlue));
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.9f), TestSupport::kBlue));
    // A round ellipse would cover this point (0.25 + 0.64 < 1), but the diamond does not (0.5 +
    // 0.8 > 1).
    EXPECT_TRUE(Near(WorldPixel(1.0f, 0.8f), TestSupport::kBackground)) << "outside the diamond's edge";
    EXPECT_TRUE(Near(WorldPixel(2.2f, 0.0f), TestSupport::kBackground));
}

TEST_F(DebugPixels, CircleWithoutSegmentsDrawsNothing)
{
    graphics.Clear();
    graphics.debugCircles.push_back({{0.0f, 0.0f}, {2.0f, 2.0f}, kBlueColour, 0.0f, false, 0});
    DrawQueues();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBackground));
}

TEST_F(DebugPixels, LinesOverCirclesOverSquaresWhateverTheQueueingOrder)
{
    graphics.Clear();
    graphics.debugLines.push_back({{-3.0f, 0.0f}, {3.0f, 0.0f}, kRedColour});
    graphics.debugCircles.push_back({{0.0f, 0.0f}, {1.0f, 1.0f}, kBlueColour, 0.0f, false, 32});
    graphics.debugSquares.push_back({{0.0f, 0.0f}, {4.0f, 4.0f}, kGreenColour, 0.0f, false});
    DrawQueues();
    int red = 0;
    // Column 650 is about 0.28 units right of the centre, where all three shapes overlap.
    for (int dy = -1; dy <= 1; ++dy)
        red += Near(Pixel(640 + 10, 360 + dy), TestSupport::kRed) ? 1 : 0;
    EXPECT_GE(red, 1) << "the line lies on top";
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.5f), TestSupport::kBlue)) << "the circle over the square";
    EXPECT_TRUE(Near(WorldPixel(1.5f, 1.5f), TestSupport::kGreen));
}

TEST_F(DebugPixels, TranslucentColoursBlendOverTheBackground)
{
    graphics.Clear();
    graphics.debugSquares.push_back({{0.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 0.5f}, 0.0f, false});
    DrawQueues();
    // Half of the background's 223 is 111.5; the wider tolerance allows for rounding.
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), Rgba{112, 112, 112, 255}, 3));
}
} // namespace
