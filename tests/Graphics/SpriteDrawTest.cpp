#include "Assets/ImageFiles.h"
#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/SquareComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsFixture.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
using Components::TransformComponent;
using Components::Graphics::SpriteComponent;
using Components::Graphics::SquareComponent;
using Components::Graphics::TextSpriteComponent;
using TestSupport::LogCapture;
using TestSupport::Rgba;

const Rgba kYellow = {255, 255, 0, 255};

// A `size` pixels square RGBA PNG whose pixel (x, y) is colour(x, y). The rows are sized up front and
// filled in place.
template <typename Colour> TestSupport::Bytes FilledPng(uint32_t size, Colour colour)
{
    TestSupport::RawImage image{size, size, 4, TestSupport::Bytes(size_t{size} * size * 4)};
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            std::array<uint8_t, 4> pixel = colour(x, y);
            std::copy(pixel.begin(), pixel.end(), image.data.begin() + (size_t{y} * size + x) * 4);
        }
    }
    return TestSupport::MakePng(image, {0});
}

// An RGBA PNG whose quadrants are red (top left), green (top right), blue (bottom left) and yellow,
// `size` pixels square.
TestSupport::Bytes QuadrantPng(uint32_t size)
{
    return FilledPng(size,
                     [size](uint32_t x, uint32_t y)
                     {
                         bool right = x >= size / 2, bottom = y >= size / 2;
                         uint8_t r = (!right || bottom) && !(bottom && !right) ? 255 : 0;
                         uint8_t g = right ? 255 : 0;
                         uint8_t b = bottom && !right ? 255 : 0;
                         return std::array<uint8_t, 4>{r, g, b, 255};
                     });
}

TestSupport::Bytes SolidPng(uint8_t r, uint8_t g, uint8_t b)
{
    return FilledPng(2, [=](uint32_t, uint32_t) { return std::array<uint8_t, 4>{r, g, b, 255}; });
}

// A font whose cell of byte b is solid (b, 255 - b, 128): a pixel names the cell that was drawn.
TestSupport::Bytes CellFontPng()
{
    return FilledPng(64,
                     [](uint32_t x, uint32_t y)
                     {
                         uint8_t byte = static_cast<uint8_t>(16 * (y / 4) + x / 4);
                         return std::array<uint8_t, 4>{byte, static_cast<uint8_t>(255 - byte), 128, 255};
                     });
}

Rgba Cell(unsigned char byte)
{
    return {byte, 255 - byte, 128, 255};
}

// The graphics system with test images in its data folder and the cell font in place of the game's, and
// a game whose root space holds the drawables.
class SpriteDraw : public TestSupport::GraphicsFixture
{
protected:
    SpriteDraw() : game(nullptr, Core::GameSettings{}) {}

    void PrepareData() override
    {
        TestSupport::WriteFile(folder, "Images/Quad2.png", QuadrantPng(2));
        TestSupport::WriteFile(folder, "Images/Quad4.png", QuadrantPng(4));
        TestSupport::WriteFile(folder, "Images/Red.png", SolidPng(255, 0, 0));
        TestSupport::WriteFile(folder, "Images/Blue.png", SolidPng(0, 0, 255));
        TestSupport::WriteFile(folder, "Fonts/font.png", CellFontPng());
    }
    void TearDown() override
    {
        game.rootSpace.DestroyNow(game);
        GraphicsFixture::TearDown();
    }

    Space& space() { return game.rootSpace; }

    TransformComponent* Transform(const GameObjectHandle& owner)
    {
        return space().GetStore<TransformComponent>().Get(owner.Get().GetTransform());
    }
    SpriteComponent* Sprite(const GameObjectHandle& owner)
    {
        return space().GetStore<SpriteComponent>().Get(owner.Get().GetComponent(Components::Sprite));
    }
    TextSpriteComponent* Text(const GameObjectHandle& owner)
    {
        return space().GetStore<TextSpriteComponent>().Get(owner.Get().GetComponent(Components::TextSprite));
    }

    void Place(const GameObjectHandle& owner, float x, float y, vec2 scale = {1.0f, 1.0f},
               float rotation = 0.0f, int32_t z = 0)
    {
        TransformComponent* transform = Transform(owner);
        transform->position[0] = x;
        transform->position[1] = y;
        transform->scale[0] = scale.x;
        transform->scale[1] = scale.y;
        transform->rotation = rotation;
        transform->Z = z;
    }

    // An object with a Sprite showing the images in order.
    GameObjectHandle AddSprite(const std::vector<std::string>& images)
    {
        GameObjectHandle owner = space().GetObjectFactory().Create();
        owner.Get().AddComponent(Components::Sprite);
        for (const std::string& image : images)
            Sprite(owner)->frames.AddFrame(image);
        return owner;
    }

    void Frame()
    {
        graphics.Clear();
        graphics.Update(game, space(), 1.0 / 60.0, 0.0, 0.0);
    }

    struct Probe
    {
        float x, y;
        Rgba colour;
    };
    // Two texels stretched over many pixels blend a little at the pixel centres: the tolerance of the
    // 2 by 2 images is kTexelBlend.
    static constexpr int kTexelBlend = 12;
    void ExpectPixels(const std::vector<Probe>& probes, int tolerance = 3)
    {
        for (const Probe& p : probes)
        {
            Rgba got = WorldPixel(p.x, p.y);
            EXPECT_TRUE(Near(got, p.colour, tolerance)) << "at " << p.x << "," << p.y << ": " << got[0] << " "
                                                        << got[1] << " " << got[2] << " " << got[3];
        }
    }

    Core::Game game;
};

TEST_F(SpriteDraw, TwoByTwoImageCoversItsScaledSquareCentredOnThePosition)
{
    LogCapture log;
    GameObjectHandle owner = AddSprite({"Images/Quad2.png"});
    Place(owner, 2.0f, 1.0f, {4.0f, 2.0f});
    Frame();
    // x from 0 to 4, y from 0 to 2; the quadrant centres are the texel centres.
    ExpectPixels({{1.0f, 1.5f, TestSupport::kRed},
                  {3.0f, 1.5f, TestSupport::kGreen},
                  {1.0f, 0.5f, TestSupport::kBlue},
                  {3.0f, 0.5f, kYellow},
                  {-0.1f, 1.0f, TestSupport::kBackground},
                  {4.1f, 1.0f, TestSupport::kBackground},
                  {2.0f, 2.1f, TestSupport::kBackground},
                  {2.0f, -0.1f, TestSupport::kBackground}},
                 kTexelBlend);

    // The image was uploaded at its first draw, and only then.
    ASSERT_NE(Sprite(owner)->frames.bitmaps[0]->texture, 0u);
    const size_t textures = graphics.GetTextures().size();
    EXPECT_EQ(graphics.GetTextures().back(), Sprite(owner)->frames.bitmaps[0]);

    // The colour tints every texel.
    Sprite(owner)->colour = {0.5f, 1.0f, 1.0f, 1.0f};
    Frame();
    EXPECT_EQ(graphics.GetTextures().size(), textures);
    ExpectPixels({{1.0f, 1.5f, {128, 0, 0, 255}}, {3.0f, 0.5f, {128, 255, 0, 255}}}, kTexelBlend);
    EXPECT_EQ(log.Count("Components", Debug::Level::Error, ""), 0u);
}

TEST_F(SpriteDraw, RotationTurnsTheImageCounterClockwiseAboutThePosition)
{
    GameObjectHandle owner = AddSprite({"Images/Quad2.png"});
    Place(owner, 0.0f, 0.0f, {4.0f, 2.0f}, 1.5707964f);
    Frame();
    // A quarter turn sends local (x, y) to (-y, x): the top-left quadrant comes to the bottom left.
    ExpectPixels({{-0.5f, -1.0f, TestSupport::kRed},
                  {-0.5f, 1.0f, TestSupport::kGreen},
                  {0.5f, -1.0f, TestSupport::kBlue},
                  {0.5f, 1.0f, kYellow},
                  {1.5f, 0.0f, TestSupport::kBackground}},
                 kTexelBlend);
}

TEST_F(SpriteDraw, FrameSelectionAndPerFrameRectangles)
{
    GameObjectHandle owner = AddSprite({"Images/Quad4.png", "Images/Blue.png"});
    Place(owner, 0.0f, 0.0f, {2.0f, 2.0f});
    SpriteComponent* sprite = Sprite(owner);
    ASSERT_EQ(sprite->frames.Count(), 2u);
    sprite->frame = 1;
    Frame();
    ExpectPixels({{0.0f, 0.0f, TestSupport::kBlue}, {-0.8f, 0.8f, TestSupport::kBlue}});

    // The top-right quarter of the first image stretched over the whole square.
    sprite->frames.uvs[0] = {0.5f, 0.0f, 1.0f, 0.5f};
    sprite->frame = 0;
    Frame();
    ExpectPixels({{0.0f, 0.0f, TestSupport::kGreen},
                  {-0.4f, 0.4f, TestSupport::kGreen},
                  {0.4f, -0.4f, TestSupport::kGreen}});

    // The bottom-left quarter, mirrored left to right by a rectangle whose u runs backwards.
    sprite->frames.uvs[0] = {0.5f, 0.5f, 0.0f, 1.0f};
    Frame();
    ExpectPixels({{0.0f, 0.0f, TestSupport::kBlue}, {0.4f, -0.4f, TestSupport::kBlue}});
    sprite->frames.uvs[0] = {0.0f, 0.0f, 1.0f, 1.0f};
    Frame();
    ExpectPixels(
        {{-0.5f, 0.5f, TestSupport::kRed}, {0.5f, 0.5f, TestSupport::kGreen}, {0.5f, -0.5f, kYellow}});
}

TEST_F(SpriteDraw, FirstFrameKeepsTheRectangleSetBeforeAnyFrame)
{
    GameObjectHandle owner = space().GetObjectFactory().Create();
    owner.Get().AddComponent(Components::Sprite);
    Place(owner, 0.0f, 0.0f, {2.0f, 2.0f});
    Sprite(owner)->frames.uvs[0] = {0.5f, 0.0f, 1.0f, 0.5f};
    Frame();
    ExpectPixels({{0.0f, 0.0f, TestSupport::kBackground}}); // no frame, nothing drawn
    Sprite(owner)->frames.AddFrame("Images/Quad4.png");
    Sprite(owner)->frames.AddFrame("Images/Quad4.png");
    EXPECT_EQ(Sprite(owner)->frames.uvs.size(), 2u);
    EXPECT_EQ(Sprite(owner)->frames.uvs[1], Graphics::kDefaultUVRect);
    EXPECT_EQ(Sprite(owner)->frames.bitmaps[0], Sprite(owner)->frames.bitmaps[1]) << "one shared bitmap";
    Frame();
    ExpectPixels({{0.0f, 0.0f, TestSupport::kGreen}, {-0.4f, 0.4f, TestSupport::kGreen}});
}

TEST_F(SpriteDraw, MissingImageShowsTheFallbackAndAFrameOutsideTheListDrawsNothing)
{
    GameObjectHandle owner = AddSprite({"Images/Missing.png"});
    Place(owner, 0.0f, 0.0f, {4.0f, 4.0f});
    EXPECT_EQ(Sprite(owner)->frames.Count(), 1u);
    Frame();
    EXPECT_FALSE(Near(WorldPixel(0.5f, 0.5f), TestSupport::kBackground)) << "the fallback image is drawn";
    // Only the script setter guards the index; a bad index reaching Draw is skipped, never read.
    Sprite(owner)->frame = 7;
    Frame();
    ExpectPixels({{0.5f, 0.5f, TestSupport::kBackground}, {-0.5f, -0.5f, TestSupport::kBackground}});
}

TEST_F(SpriteDraw, ChildSpriteTakesWorldPositionAndSummedRotationButItsOwnScale)
{
    GameObjectHandle parent = space().GetObjectFactory().Create();
    Handle parentTransform = parent.Get().AddComponent(Components::Transform);
    Place(parent, 4.0f, 0.0f, {3.0f, 3.0f}, 1.5707964f);
    GameObjectHandle child = AddSprite({"Images/Quad2.png"});
    Place(child, 2.0f, 0.0f, {2.0f, 1.0f}, 1.5707964f);
    Transform(child)->SetParent(parentTransform, true);
    Frame();
    // Local (2, 0) turned a quarter about the parent: (4, 2). Half a turn in all: the image upside down,
    // 2 by 1 (the parent's scale of 3 is not inherited).
    ExpectPixels({{4.5f, 1.75f, TestSupport::kRed},
                  {3.5f, 1.75f, TestSupport::kGreen},
                  {4.5f, 2.25f, TestSupport::kBlue},
                  {3.5f, 2.25f, kYellow},
                  {4.0f, 2.7f, TestSupport::kBackground},
                  {5.2f, 2.0f, TestSupport::kBackground},
                  {2.8f, 2.0f, TestSupport::kBackground}},
                 kTexelBlend);
}

TEST_F(SpriteDraw, SpritesFollowDepthAndLieUnderTheSpacesSquares)
{
    GameObjectHandle high = AddSprite({"Images/Red.png"});
    Place(high, 0.0f, 0.0f, {2.0f, 2.0f}, 0.0f, 5);
    GameObjectHandle low = AddSprite({"Images/Blue.png"});
    Place(low, 1.0f, 0.0f, {2.0f, 2.0f}, 0.0f, -3);
    GameObjectHandle square = space().GetObjectFactory().Create();
    Handle squareHandle = square.Get().AddComponent(Components::Square);
    Place(square, 1.5f, 0.0f, {1.0f, 1.0f}, 0.0f, -10);
    space().GetStore<SquareComponent>().Get(squareHandle)->colour = {0.0f, 1.0f, 0.0f, 1.0f};
    Frame();
    ExpectPixels({{0.5f, 0.5f, TestSupport::kRed},     // depth 5 over depth -3
                  {1.6f, 0.7f, TestSupport::kBlue},    // only the lower sprite there
                  {1.5f, 0.0f, TestSupport::kGreen}}); // the square, depth -10, above both

    // Equal depth: the object with the lower handle draws first, whatever the store order.
    Transform(low)->Z = 5;
    ASSERT_LT(high.handle.Value(), low.handle.Value());
    Frame();
    ExpectPixels({{0.5f, 0.5f, TestSupport::kBlue}});

    Sprite(low)->visible = false;
    Frame();
    ExpectPixels({{0.5f, 0.5f, TestSupport::kRed}, {2.5f, 0.7f, TestSupport::kBackground}});
}

TEST_F(SpriteDraw, SpriteWithoutItsTransformIsLoggedAndSkipped)
{
    GameObjectHandle owner = AddSprite({"Images/Red.png"});
    owner.Get().RemoveComponent(Components::Transform);
    game.rootSpace.DeleteDestroyedObjects(game);
    LogCapture log;
    Frame();
    Frame();
    EXPECT_EQ(log.Count("Components", Debug::Level::Error, "Sprite has no transform!"), 2u);
    ExpectPixels({{0.0f, 0.0f, TestSupport::kBackground}});
}

TEST_F(SpriteDraw, GlyphTableCellsAndUnsignedBytes)
{
    EXPECT_EQ(graphics.GetGlyph(65), (Graphics::UVRect{0.0625f, 0.25f, 0.125f, 0.3125f}));
    EXPECT_EQ(graphics.GetGlyph(255), (Graphics::UVRect{0.9375f, 0.9375f, 1.0f, 1.0f}));
    EXPECT_EQ(graphics.GetGlyph(0), (Graphics::UVRect{0.0f, 0.0f, 0.0625f, 0.0625f}));
    EXPECT_EQ(graphics.GetFont()->name, "Fonts/font.png");
}

// Text at (-8, 4), one world unit per cell: glyph k of line n covers x from -8 + 0.75 k to one unit
// right, y from 4 - n down one unit. Probes sit in the part of a cell the next glyph does not cover.
float GlyphX(int k)
{
    return -8.0f + 0.75f * static_cast<float>(k) + 0.35f;
}
float LineY(int n)
{
    return 3.5f - static_cast<float>(n);
}

TEST_F(SpriteDraw, TextLayoutOfLineFeedCarriageReturnTabAndSpace)
{
    struct Case
    {
        const char* text;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"AB\nC",
         {{GlyphX(0), LineY(0), Cell('A')},
          {GlyphX(1), LineY(0), Cell('B')},
          {GlyphX(0), LineY(1), Cell('C')},
          {GlyphX(1), LineY(1), TestSupport::kBackground},
          {GlyphX(2) + 0.4f, LineY(0), TestSupport::kBackground}}},
        {"AB\rC",
         {{GlyphX(0), LineY(0), Cell('C')},
          {GlyphX(1), LineY(0), Cell('B')},
          {GlyphX(0), LineY(1), TestSupport::kBackground}}},
        {"A\tB",
         {{GlyphX(0), LineY(0), Cell('A')},
          {GlyphX(1), LineY(0), TestSupport::kBackground},
          {GlyphX(2), LineY(0), Cell('B')}}},
        {"A B",
         {{GlyphX(0), LineY(0), Cell('A')},
          {GlyphX(1), LineY(0), TestSupport::kBackground},
          {GlyphX(2), LineY(0), Cell('B')}}},
        {"\xC4\xFF\x01",
         {{GlyphX(0), LineY(0), Cell(0xC4)},
          {GlyphX(1), LineY(0), Cell(0xFF)},
          {GlyphX(2), LineY(0), Cell(1)}}},
        {"A\0B", {{GlyphX(0), LineY(0), Cell('A')}, {GlyphX(1), LineY(0), TestSupport::kBackground}}},
        {"\n\nA", {{GlyphX(0), LineY(0), TestSupport::kBackground}, {GlyphX(0), LineY(2), Cell('A')}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        graphics.Clear();
        graphics.DebugDrawText({-8.0f, 4.0f}, c.text, {1.0f, 1.0f, 1.0f, 1.0f});
        ExpectPixels(c.probes, 1);
    }
}

TEST_F(SpriteDraw, EmptyDebugTextDrawsNothingButSelectsTheTextureProgram)
{
    graphics.UseProgram(graphics.debugProgram);
    graphics.Clear();
    graphics.DebugDrawText({-8.0f, 4.0f}, "", {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(graphics.GetCurrentProgram(), &graphics.textureProgram);
    ExpectPixels({{GlyphX(0), LineY(0), TestSupport::kBackground}});
    graphics.DebugDrawText({-8.0f, 4.0f}, nullptr, {1.0f, 1.0f, 1.0f, 1.0f});
}

TEST_F(SpriteDraw, TextSpriteIsScaledAndTurnedAboutItsTransform)
{
    LogCapture log;
    GameObjectHandle owner = space().GetObjectFactory().Create();
    owner.Get().AddComponent(Components::TextSprite);
    Place(owner, 2.0f, -3.0f, {2.0f, 2.0f}, 1.5707964f);
    Frame();
    EXPECT_TRUE(log.Lines().empty()) << "an empty text draws and logs nothing";
    Text(owner)->text = "AB";
    Text(owner)->colour = {1.0f, 1.0f, 1.0f, 1.0f};
    Frame();
    // Text point (0.35, -0.5) of A, doubled and turned a quarter: (1, 0.7) from the position.
    ExpectPixels(
        {{3.0f, -2.3f, Cell('A')}, {3.0f, -0.8f, Cell('B')}, {1.0f, -2.3f, TestSupport::kBackground}}, 1);
}

TEST_F(SpriteDraw, ChildTextSpriteUsesWorldPlacementAndItsOwnScale)
{
    GameObjectHandle parent = space().GetObjectFactory().Create();
    Handle parentTransform = parent.Get().AddComponent(Components::Transform);
    Place(parent, -4.0f, 0.0f, {5.0f, 5.0f}, 0.5f);
    GameObjectHandle child = space().GetObjectFactory().Create();
    child.Get().AddComponent(Components::TextSprite);
    Place(child, 0.0f, 0.0f, {1.0f, 1.0f}, -0.5f);
    Transform(child)->SetParent(parentTransform, true);
    Text(child)->text = "A";
    Frame();
    // Summed rotation 0, the parent's scale not inherited: one unit cell from (-4, 0) right and down.
    ExpectPixels({{-3.5f, -0.5f, Cell('A')},
                  {-2.8f, -0.5f, TestSupport::kBackground},
                  {-3.5f, -1.2f, TestSupport::kBackground}},
                 1);
}

TEST_F(SpriteDraw, TextSpriteWithoutItsTransformIsLoggedOnlyWithText)
{
    GameObjectHandle owner = space().GetObjectFactory().Create();
    owner.Get().AddComponent(Components::TextSprite);
    owner.Get().RemoveComponent(Components::Transform);
    game.rootSpace.DeleteDestroyedObjects(game);
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Lines().empty());
    Text(owner)->text = "A";
    Frame();
    EXPECT_EQ(log.Count("Components", Debug::Level::Error, "TextSprite has no transform!"), 1u);
}

TEST_F(SpriteDraw, ProfileNamesAreDrawnAtOnceAndTheirBarsQueued)
{
    std::vector<Debug::ProfileNode> nodes(2);
    nodes[0].name = "Root";
    nodes[0].ns = 10'000'000;
    nodes[0].children = {1};
    nodes[1].name = "AB";
    nodes[1].ns = 5'000'000;
    graphics.Clear();
    graphics.DrawProfiler(nodes);
    // The bar: x from -17.78 to 0, one 32-pixel row (0.889 units) at the bottom; its centre (-8.89, -9.56).
    // "AB" centred on it: A from x -9.89, B from -9.14, black.
    const Rgba kBlack = {0, 0, 0, 255};
    ExpectPixels(
        {{-9.5f, -9.556f, kBlack}, {-8.5f, -9.556f, kBlack}, {-12.0f, -9.556f, TestSupport::kBackground}}, 1);
    ASSERT_EQ(graphics.debugSquares.size(), 1u);
    EXPECT_EQ(graphics.debugSquares[0].colour, (vec4{0.5f, 0.5f, 0.0f, 1.0f}));
    DrawQueues();
    ExpectPixels({{-12.0f, -9.556f, {128, 128, 0, 255}}});
}
} // namespace
