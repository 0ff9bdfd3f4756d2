/*
 * These tests draw scenes through the batching renderer and check the pixels and the number of
 * draw calls. The main test fills three spaces with seeded random objects, lets the graphics
 * update draw them, then draws the same descriptions one shape at a time through a reference and
 * compares the two images. Differences beyond rounding are accepted near shape outlines, which are
 * computed separately in pixel coordinates. The remaining tests cover how sprites group into
 * draws, a sprite drawn outside an update, blending around a particle system, and a text too long
 * for one batch. Each image must be read back before the next clear.
 */
#include "Assets/AssetManager.h"
#include "Assets/ImageFiles.h"
#include "Components/Graphics/ParticleComponent.h"
#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/SquareComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Graphics/GraphicsFixture.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/PerDrawReference.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
using Components::TransformComponent;
using Components::Graphics::ParticleComponent;
using Components::Graphics::SpriteComponent;
using Components::Graphics::SquareComponent;
using Components::Graphics::TextSpriteComponent;

// The index ties things together: PrepareData writes pattern i to entry i, and the tests pick an
// image by its index here.
const char* const kImages[] = {"Images/Checker.png", "Images/Gradient.png", "Images/Spots.png"};

// Patterned RGBA images with translucent texels.
TestSupport::Bytes PatternPng(uint32_t size, int pattern)
{
    TestSupport::RawImage image{size, size, 4, {}};
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (pattern == 0)
            {
                // The blue ramp must stay within a byte: at size 8 the last column gives 7 * 30 =
                // 210, while a size of 10 or more would wrap around.
                bool on = (x + y) % 2 == 0;
                r = on ? 250 : 20;
                g = on ? 40 : 200;
                b = static_cast<uint8_t>(x * 30);
                a = on ? 255 : 120;
            }
            else if (pattern == 1)
            {
                // Dividing by size - 1 makes the last column reach exactly 255, so the size must
                // be at least 2.
                r = static_cast<uint8_t>(x * 255 / (size - 1));
                g = static_cast<uint8_t>(y * 255 / (size - 1));
                b = 90;
                // Alpha falls by 8 per column, from 255 to 135 at size 16. It stays positive up to
                // column 31, so a width above 32 would wrap.
                a = static_cast<uint8_t>(255 - x * 8);
            }
            else
            {
                // The spots are opaque and everything between them has alpha 0 but keeps a bright
                // colour, so this image has fully transparent texels next to opaque ones.
                bool spot = ((x * 7 + y * 3) % 5) == 0;
                r = spot ? 10 : 240;
                g = spot ? 10 : 230;
                b = spot ? 200 : 60;
                a = spot ? 255 : 0;
            }
            image.data.insert(image.data.end(), {r, g, b, a});
        }
    }
    return TestSupport::MakePng(image, {0});
}

// One drawable of a space and what the reference needs to draw it.
struct Item
{
    enum Kind
    {
        SpriteKind,
        TextKind,
        SquareKind
    } kind;
    // Depth and handle are the two sort keys of the reference drawing: lower z first, and the
    // lower handle first where z is equal.
    int32_t z;
    uint64_t handle;
    vec2 position, scale;
    float rotation;
    vec4 colour;
    std::string text;
    // Set for sprites alone, as are the texture coordinates below; text belongs to text items. The
    // shared pointer keeps the bitmap alive for the reference drawing.
    std::shared_ptr<Graphics::Bitmap> image;
    Graphics::UVRect uv;
};

// The debug shapes queued before a space's update.
struct Queued
{
    // Kept apart from the renderer's own queues, because the same shapes are needed three times:
    // queued for the update, drawn by the reference, and turned into edges.
    std::vector<Graphics::DebugSquare> squares;
    std::vector<Graphics::DebugCircle> circles;
    std::vector<Graphics::DebugLine> lines;
};

// A segment in pixel coordinates (x right, y down, pixel centres at half units).
struct Edge
{
    double x0, y0, x1, y1;
};

// Holds the game, the random source and the helpers that describe a scene once and then use that
// description for the components, the reference and the edges.
class BatchedDraw : public TestSupport::GraphicsFixture
{
protected:
    BatchedDraw() : game(nullptr, Core::GameSettings{}) {}

    void PrepareData() override
    {
        TestSupport::WriteFile(folder, kImages[0], PatternPng(8, 0));
        TestSupport::WriteFile(folder, kImages[1], PatternPng(16, 1));
        TestSupport::WriteFile(folder, kImages[2], PatternPng(12, 2));
    }
    void TearDown() override
    {
        // The root space goes before the base class tears down. The game member itself lives on
        // until the test object is destroyed.
        game.rootSpace.DestroyNow(game);
        GraphicsFixture::TearDown();
    }

    // Every random helper advances the same generator, so adding, removing or reordering a call
    // changes the rest of the scene.
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    vec4 Colour(float minAlpha, float maxAlpha)
    {
        // A braced list is evaluated from left to right, so the four draws have a fixed order.
        // Ordinary function arguments would not guarantee that.
        return {Uniform(0.0f, 1.0f), Uniform(0.0f, 1.0f), Uniform(0.0f, 1.0f), Uniform(minAlpha, maxAlpha)};
    }

    // Writes the same random placement into the item and into the object's transform, so both
    // drawings agree. The transform must exist already, since the pointer is not checked; that is
    // why callers add the drawable component first. Scale is left to the caller because its range
    // depends on the kind.
    TransformComponent* Place(Space& space, const GameObjectHandle& owner, Item& item)
    {
        auto* transform = space.GetStore<TransformComponent>().Get(owner.Get().GetTransform());
        // The ranges reach past the border of the view, so that cut-off shapes are covered too: a
        // y of 10.5 lands at pixel 360 - 10.5 * 36 = -18, above the top row.
        item.position = {Uniform(-18.0f, 18.0f), Uniform(-10.5f, 10.5f)};
        item.rotation = Uniform(-3.2f, 3.2f);
        // There are just nine depths for many objects, so ties are common and the order by handle
        // is tested as well.
        item.z = Int(-4, 4);
        item.handle = owner.handle.Value();
        transform->position[0] = item.position.x;
        transform->position[1] = item.position.y;
        transform->rotation = item.rotation;
        transform->Z = item.z;
        return transform;
    }

    // Fills the space with squares, sprites and text sprites and returns their descriptions.
    std::vector<Item> Populate(Space& space, int squares, int sprites, int texts)
    {
        std::vector<Item> items;
        for (int i = 0; i < squares + sprites + texts; ++i)
        {
            Item item{};
            GameObjectHandle owner = space.GetObjectFactory().Create();
            // Mixes the kinds along the creation order. While sprites and texts remain, i = 0, 3
            // and 6 give sprites, 5 and 22 give texts, and 1, 2 and 4 give squares. An index that
            // meets both tests, such as 39, becomes a sprite because that test comes first.
            int kind = i % 3 == 0 && sprites > 0 ? 1 : (texts > 0 && i % 17 == 5 ? 2 : 0);
            if (kind == 1)
                --sprites;
            else if (kind == 2)
                --texts;
            else if (squares > 0)
                --squares;
            else if (sprites > 0)
                kind = 1, --sprites;
            else
                kind = 2, --texts;
            if (kind == 0)
            {
                item.kind = Item::SquareKind;
                Handle handle = owner.Get().AddComponent(Components::Square);
                TransformComponent* transform = Place(space, owner, item);
                item.scale = {Uniform(0.2f, 2.5f), Uniform(0.2f, 2.5f)};
                transform->scale[0] = item.scale.x;
                transform->scale[1] = item.scale.y;
                // Alpha stays below 1, so overlapping squares blend and a wrong drawing order
                // shows up in the pixels.
                item.colour = Colour(0.15f, 0.9f);
                space.GetStore<SquareComponent>().Get(handle)->colour = item.colour;
            }
            else if (kind == 1)
            {
                item.kind = Item::SpriteKind;
                Handle handle = owner.Get().AddComponent(Components::Sprite);
                TransformComponent* transform = Place(space, owner, item);
                item.scale = {Uniform(0.4f, 3.0f), Uniform(0.4f, 3.0f)};
                transform->scale[0] = item.scale.x;
                transform->scale[1] = item.scale.y;
                SpriteComponent* sprite = space.GetStore<SpriteComponent>().Get(handle);
                // The frame has to be added first: it creates the entries at index 0 that are
                // overwritten and read below.
                sprite->frames.AddFrame(kImages[Int(0, 2)]);
                // The ranges overlap between 0.4 and 0.6, so u0 = 0.55 with u1 = 0.45 already
                // gives a mirrored image. The swap below, taken one time in five, makes mirroring
                // more frequent.
                item.uv = {Uniform(0.0f, 0.6f), Uniform(0.0f, 0.6f), Uniform(0.4f, 1.0f),
                           Uniform(0.4f, 1.0f)};
                if (Int(0, 4) == 0)
                    std::swap(item.uv.u0, item.uv.u1);
                sprite->frames.uvs[0] = item.uv;
                item.colour = Colour(0.3f, 1.0f);
                sprite->colour = item.colour;
                item.image = sprite->frames.bitmaps[0];
            }
            else
            {
                item.kind = Item::TextKind;
                Handle handle = owner.Get().AddComponent(Components::TextSprite);
                TransformComponent* transform = Place(space, owner, item);
                item.scale = {Uniform(0.3f, 1.3f), Uniform(0.3f, 1.3f)};
                transform->scale[0] = item.scale.x;
                transform->scale[1] = item.scale.y;
                // The strings exercise the layout: a line feed, a tab, a space, and a carriage
                // return after which the D is placed over the A.
                const char* const lines[] = {"Quellstorm", "Score: 1234\nLives 3", "A\tB C\rD",
                                             "~!@#$%^&*()"};
                item.text = lines[Int(0, 3)];
                item.colour = Colour(0.5f, 1.0f);
                TextSpriteComponent* text = space.GetStore<TextSpriteComponent>().Get(handle);
                text->text = item.text;
                text->colour = item.colour;
            }
            items.push_back(item);
        }
        return items;
    }

    // Makes shapes without handing them to the renderer. The values are drawn in the order of the
    // fields, and circles get from 3 to 48 segments.
    Queued MakeQueued(int squares, int circles, int lines)
    {
        Queued q;
        for (int i = 0; i < squares; ++i)
            q.squares.push_back({{Uniform(-16.0f, 16.0f), Uniform(-9.0f, 9.0f)},
                                 {Uniform(0.5f, 4.0f), Uniform(0.5f, 4.0f)},
                                 Colour(0.3f, 1.0f),
                                 Uniform(-3.0f, 3.0f),
                                 Int(0, 1) == 0});
        for (int i = 0; i < circles; ++i)
            q.circles.push_back({{Uniform(-16.0f, 16.0f), Uniform(-9.0f, 9.0f)},
                                 {Uniform(0.2f, 2.5f), Uniform(0.2f, 2.5f)},
                                 Colour(0.3f, 1.0f),
                                 Uniform(-3.0f, 3.0f),
                                 Int(0, 1) == 0,
                                 Int(3, 48)});
        for (int i = 0; i < lines; ++i)
            q.lines.push_back({{Uniform(-17.0f, 17.0f), Uniform(-9.5f, 9.5f)},
                               {Uniform(-17.0f, 17.0f), Uniform(-9.5f, 9.5f)},
                               Colour(0.5f, 1.0f)});
        return q;
    }

    // Appends copies, so the description stays usable for the reference. Call it right before the
    // update of the space these shapes belong to, as the reference draws them together with that
    // space.
    void Enqueue(const Queued& q)
    {
        graphics.debugSquares.insert(graphics.debugSquares.end(), q.squares.begin(), q.squares.end());
        graphics.debugCircles.insert(graphics.debugCircles.end(), q.circles.begin(), q.circles.end());
        graphics.debugLines.insert(graphics.debugLines.end(), q.lines.begin(), q.lines.end());
    }

    // Returns four bytes per pixel with the bottom row first, as OpenGL delivers it. Code that
    // works with y pointing down has to flip the row.
    std::vector<uint8_t> ReadView()
    {
        glFinish();
        std::vector<uint8_t> pixels(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The reference's drawing of one space, as the per-space update orders it.
    void DrawReference(TestSupport::PerDrawReference& reference, std::vector<Item> items,
                       const Queued& queued)
    {
        // Blending depends on the order, so the sort must be total: two items at z 2 with handles
        // 7 and 9 are drawn 7 first.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b)
                         { return a.z != b.z ? a.z < b.z : a.handle < b.handle; });
        // Starts with the queued squares, and the loop appends the square components behind them
        // in depth order. Sprites and texts are drawn inside the loop, so they all end up below
        // the squares, whatever their z.
        std::vector<Graphics::DebugSquare> squares = queued.squares;
        for (const Item& item : items)
        {
            if (item.kind == Item::SpriteKind)
                reference.Sprite(item.position, {0.5f, -0.5f}, item.scale, item.image->texture, item.uv,
                                 item.colour, item.rotation);
            else if (item.kind == Item::TextKind)
                reference.Text(item.position, {0.0f, 0.0f}, item.text.c_str(), item.rotation, item.scale,
                               item.colour);
            else
                squares.push_back({item.position, item.scale, item.colour, item.rotation, false});
        }
        // Squares, then circles, then lines: with translucent shapes, any other order would give
        // different pixels.
        for (const Graphics::DebugSquare& square : squares)
            reference.Square(square);
        for (const Graphics::DebugCircle& circle : queued.circles)
            reference.Circle(circle);
        for (const Graphics::DebugLine& line : queued.lines)
            reference.Line(line);
    }

    // Joins each corner to the next and the last back to the first. World units become pixels at
    // 36 per unit around (640, 360), so (1, 1) maps to (676, 324). Two points give the same
    // segment twice, which does not change the nearest distance.
    static void AddPolygon(std::vector<Edge>& edges, const std::vector<vec2>& corners)
    {
        for (size_t i = 0; i < corners.size(); ++i)
        {
            vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
            edges.push_back({640.0 + a.x * 36.0, 360.0 - a.y * 36.0, 640.0 + b.x * 36.0, 360.0 - b.y * 36.0});
        }
    }
    // The corners of the unit quad placed as a sprite vertex: position + R (scale (v - pivot)).
    static void AddQuad(std::vector<Edge>& edges, vec2 position, vec2 pivot, vec2 scale, float rotation)
    {
        std::vector<vec2> corners;
        for (vec2 v : {vec2{0, 0}, vec2{1, 0}, vec2{1, -1}, vec2{0, -1}})
        {
            // The pivot is the point of the quad that lands on the position. With pivot (0.5,
            // -0.5) and scale 2, corner (0, 0) becomes (-1, 1) before rotation, so the quad is
            // centred.
            double x = scale.x * (v.x - pivot.x), y = scale.y * (v.y - pivot.y);
            double c = std::cos(rotation), s = std::sin(rotation);
            corners.push_back({static_cast<float>(position.x + c * x - s * y),
                               static_cast<float>(position.y + s * x + c * y)});
        }
        AddPolygon(edges, corners);
    }
    static void AddEdges(std::vector<Edge>& edges, const std::vector<Item>& items, const Queued& queued)
    {
        for (const Item& item : items)
        {
            if (item.kind == Item::SpriteKind)
                AddQuad(edges, item.position, {0.5f, -0.5f}, item.scale, item.rotation);
            else if (item.kind == Item::SquareKind)
                AddQuad(edges, item.position, {0.5f, -0.5f}, item.scale, item.rotation);
            else
            {
                // The cursor is used as the pivot, which is subtracted, so its signs look
                // reversed: lowering x by 0.75 moves the next glyph right, and raising y by 1
                // moves it down one line. Spaces and tabs advance without adding edges.
                vec2 cursor{0.0f, 0.0f};
                for (char ch : item.text)
                {
                    if (ch == '\n')
                        cursor = {0.0f, cursor.y + 1.0f};
                    else if (ch == '\r')
                        cursor.x = 0.0f;
                    else
                    {
                        if (ch != ' ' && ch != '\t')
                            AddQuad(edges, item.position, cursor, item.scale, item.rotation);
                        cursor.x -= 0.75f;
                    }
                }
            }
        }
        for (const Graphics::DebugSquare& square : queued.squares)
            AddQuad(edges, square.position, {0.5f, -0.5f}, square.scale, square.rotation);
        for (const Graphics::DebugCircle& circle : queued.circles)
        {
            std::vector<vec2> points;
            // The loop includes the last index so that the final point repeats the first and
            // closes the ring: 3 segments give 4 points and 3 rim edges.
            for (int k = 0; k <= circle.segments; ++k)
            {
                double a = kTwoPi * k / circle.segments;
                double x = circle.scale.x * std::sin(a), y = circle.scale.y * std::cos(a);
                double c = std::cos(circle.rotation), s = std::sin(circle.rotation);
                points.push_back({static_cast<float>(circle.position.x + c * x - s * y),
                                  static_cast<float>(circle.position.y + s * x + c * y)});
            }
            for (size_t k = 0; k + 1 < points.size(); ++k)
            {
                // The spokes from centre to rim count as edges too, so rounding differences along
                // those lines inside the circle are accepted.
                AddPolygon(edges, {circle.position, points[k]});
                AddPolygon(edges, {points[k], points[k + 1]});
            }
        }
        for (const Graphics::DebugLine& line : queued.lines)
            AddPolygon(edges, {line.from, line.to});
    }
    // Distance from a point to a segment, not to its endless line: the projection is clamped to
    // the ends. For a segment from (0, 0) to (10, 0) and the point (13, 4), t is 1.3, becomes 1,
    // and the result is 5. A segment of zero length is treated as a point, which avoids dividing
    // by zero.
    static double Distance(const Edge& e, double px, double py)
    {
        double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
        double length2 = dx * dx + dy * dy;
        double t =
            length2 > 0.0 ? std::clamp(((px - e.x0) * dx + (py - e.y0) * dy) / length2, 0.0, 1.0) : 0.0;
        double x = e.x0 + t * dx - px, y = e.y0 + t * dy - py;
        return std::sqrt(x * x + y * y);
    }

    static constexpr double kTwoPi = 6.283185307179586;
    // The fixed seed makes a failure repeatable. Each test gets a new fixture object and so starts
    // the sequence from the beginning.
    std::mt19937 random{20};
    Core::Game game;
};

TEST_F(BatchedDraw, BusySceneMatchesTheDrawByDrawReference)
{
    Space* spaces[3] = {&game.rootSpace, game.rootSpace.CreateChildSpace(),
                        game.rootSpace.CreateChildSpace()};
    const int counts[3][3] = {{260, 130, 10}, {150, 80, 6}, {60, 40, 4}};
    std::vector<Item> items[3];
    Queued queued[3];
    for (int i = 0; i < 3; ++i)
    {
        items[i] = Populate(*spaces[i], counts[i][0], counts[i][1], counts[i][2]);
        // The numbers shrink per space: 12, 16 and 24 shapes, then 8, 11 and 16, then 4, 6 and 8.
        queued[i] = MakeQueued(12 - 4 * i, 16 - 5 * i, 24 - 8 * i);
    }
    const vec4 textColour{0.1f, 0.2f, 0.9f, 0.8f};

    graphics.Clear();
    graphics.DebugDrawText({-15.0f, 9.0f}, "Batched text, drawn at once", textColour);
    // Counting starts here so that the limit checked at the end concerns the three space updates.
    graphics.GetBatch().ResetDrawCalls();
    for (int i = 0; i < 3; ++i)
    {
        // Each space's shapes are queued just before its own update, and the spaces go in array
        // order. The reference loop below repeats exactly this order.
        Enqueue(queued[i]);
        graphics.Update(game, *spaces[i], 1.0 / 60.0, 0.0, 0.0);
    }
    const uint64_t drawCalls = graphics.GetBatch().DrawCalls();
    std::vector<uint8_t> batched = ReadView();

    graphics.Clear();
    {
        TestSupport::PerDrawReference reference(graphics);
        // The text was drawn before any space, so the reference must draw it first as well for it
        // to lie underneath.
        reference.Text({-15.0f, 9.0f}, {0.0f, 0.0f}, "Batched text, drawn at once", 0.0f, {1.0f, 1.0f},
                       textColour);
        for (int i = 0; i < 3; ++i)
            DrawReference(reference, items[i], queued[i]);
    }
    std::vector<uint8_t> expected = ReadView();

    std::vector<Edge> edges;
    // 27 is the number of characters in the text above and must change with it. The last pivot is
    // -0.75 * 26 = -19.5, which puts that glyph's left side at x = 4.5. Spaces get a quad here
    // too.
    for (int k = 0; k < 27; ++k)
        AddQuad(edges, {-15.0f, 9.0f}, {-0.75f * static_cast<float>(k), 0.0f}, {1.0f, 1.0f}, 0.0f);
    for (int i = 0; i < 3; ++i)
        AddEdges(edges, items[i], queued[i]);

    size_t differing = 0, awayFromEdges = 0, drawn = 0;
    for (uint32_t row = 0; row < kHeight; ++row)
    {
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            const size_t at = (static_cast<size_t>(row) * kWidth + x) * 4;
            int worst = 0;
            for (size_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(batched[at + c]) - int(expected[at + c])));
            // 223 is the grey of the cleared view, so this counts the pixels that something
            // visibly changed.
            if (expected[at] != 223 || expected[at + 1] != 223 || expected[at + 2] != 223)
                ++drawn;
            // One step per channel is accepted as rounding. Larger differences count against the
            // total, and they also have to lie near an edge.
            if (worst <= 1)
                continue;
            ++differing;
            // The centre of the pixel with y flipped, because the rows start at the bottom while
            // the edges have y pointing down. Row 0 therefore becomes kHeight - 0.5.
            const double px = x + 0.5, py = (kHeight - 1 - row) + 0.5;
            // This searches every edge, which is affordable because it runs just for pixels that
            // differ.
            bool nearEdge = std::any_of(edges.begin(), edges.end(),
                                        [&](const Edge& e) { return Distance(e, px, py) <= 1.5; });
            if (!nearEdge)
            {
                // The count goes on past ten, but the messages stop, so a badly wrong image does
                // not flood the output.
                if (++awayFromEdges <= 10)
                    ADD_FAILURE() << "pixel " << x << "," << (kHeight - 1 - row) << " differs by " << worst
                                  << " away from every edge";
            }
        }
    }
    EXPECT_GT(drawn, kWidth * kHeight / 2) << "the scene covers most of the view";
    EXPECT_EQ(awayFromEdges, 0u);
    EXPECT_LE(differing, kWidth * kHeight / 500) << "at most 0.2% of the image";
    // Runs of shapes share draws: far fewer draw calls than shapes.
    EXPECT_LT(drawCalls, 400u);
    std::printf("batched draw: %zu differing pixels, %zu drawn, %llu draw calls\n", differing, drawn,
                static_cast<unsigned long long>(drawCalls));
}
} // namespace

namespace
{
TEST_F(BatchedDraw, OneDrawPerRunOfSharedTextureAndProgram)
{
    struct Case
    {
        std::vector<int> images; // image of each sprite, in depth order
        uint64_t draws;
    };
    // Sprites can share a draw just while neighbours in depth use the same image. In 0, 1, 0 the
    // third sprite cannot join the first, because the one between them must be blended in order,
    // so three draws are expected.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0, 0}, 1},
        {{0, 1, 0}, 3},
        {{0, 0, 1, 1, 2, 2, 0}, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<GameObjectHandle> owners;
        for (size_t i = 0; i < c.images.size(); ++i)
        {
            GameObjectHandle owner = game.rootSpace.GetObjectFactory().Create();
            Handle handle = owner.Get().AddComponent(Components::Sprite);
            auto* transform = game.rootSpace.GetStore<TransformComponent>().Get(owner.Get().GetTransform());
            // Depth follows the position in the list, so the runs are exactly those written in the
            // case.
            transform->Z = static_cast<int32_t>(i);
            game.rootSpace.GetStore<SpriteComponent>().Get(handle)->frames.AddFrame(kImages[c.images[i]]);
            owners.push_back(owner);
        }
        graphics.Clear();
        graphics.GetBatch().ResetDrawCalls();
        graphics.Update(game, game.rootSpace, 1.0 / 60.0, 0.0, 0.0);
        EXPECT_EQ(graphics.GetBatch().DrawCalls(), c.draws) << c.images.size() << " sprites";
        // Both steps are needed before the next case: the objects are marked and then deleted,
        // otherwise earlier sprites would be drawn again and counted.
        for (const GameObjectHandle& owner : owners)
            owner.Get().Destroy();
        game.rootSpace.DeleteDestroyedObjects(game);
    }
}

TEST_F(BatchedDraw, SpriteDrawnOnItsOwnIsOnScreenWhenTheCallReturns)
{
    std::shared_ptr<Graphics::Bitmap> image = AssetManager::LoadBitmap(kImages[1]);
    graphics.Clear();
    graphics.DrawSprite({0.0f, 0.0f}, {0.5f, -0.5f}, {4.0f, 4.0f}, image, Graphics::kDefaultUVRect,
                        {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    // Nothing may be left waiting in the batch: outside an update, the pixel read below relies on
    // the sprite having been drawn already.
    EXPECT_TRUE(graphics.GetBatch().Empty());
    EXPECT_FALSE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBackground));
}

TEST_F(BatchedDraw, SpritesAroundAnAdditiveParticleSystemKeepTheirBlending)
{
    Space& space = game.rootSpace;
    auto place = [&](const GameObjectHandle& owner, float x, int32_t z)
    {
        auto* transform = space.GetStore<TransformComponent>().Get(owner.Get().GetTransform());
        transform->position[0] = x;
        transform->scale[0] = 3.0f;
        transform->scale[1] = 3.0f;
        transform->Z = z;
    };
    auto sprite = [&](float x, int32_t z)
    {
        GameObjectHandle owner = space.GetObjectFactory().Create();
        Handle handle = owner.Get().AddComponent(Components::Sprite);
        SpriteComponent* component = space.GetStore<SpriteComponent>().Get(handle);
        component->frames.AddFrame(kImages[1]);
        component->colour = {1.0f, 0.5f, 0.5f, 0.5f};
        place(owner, x, z);
    };
    // Both sprites use one image, so on their own they could share a draw. The particle system at
    // depth 1 between them forces a change of blending before and after it.
    sprite(-5.0f, 0);
    sprite(5.0f, 2);
    // Between them in depth, elsewhere on screen: one additive particle of size 2, grey 0.0625.
    GameObjectHandle owner = space.GetObjectFactory().Create();
    // The particle object gets its transform explicitly, as the placing helper writes to it
    // without a check.
    owner.Get().AddComponent(Components::Transform);
    Handle handle = owner.Get().AddComponent(Components::Particle);
    place(owner, 0.0f, 1);
    Graphics::Particles::ParticleSystem& system = space.GetStore<ParticleComponent>().Get(handle)->system;
    system.SetEmitter(std::make_unique<Graphics::Particles::Emitters::EmitOnce>(system, 1));
    system.AddInitializer(std::make_unique<Graphics::Particles::Initializers::BasicInitializer>(
        0.0f, 0.0f, 0.0625f, 0.0625f, 0.0625f, 1.0f, 10.0f, 0.0f, 2.0f));
    system.blendMode = Graphics::Particles::Additive;

    graphics.Clear();
    graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
    // 0.0625 * 255 is about 16, and 223 + 16 = 239 in each colour channel.
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::Rgba{239, 239, 239, 255})) << "added to the grey";
    const TestSupport::Rgba below = WorldPixel(-5.0f, 0.0f), above = WorldPixel(5.0f, 0.0f);

    // The second picture differs just by the hidden particle. If the additive mode had reached
    // either sprite in the first picture, its pixel would change now, so the two comparisons are
    // exact.
    space.GetStore<ParticleComponent>().Get(handle)->visible = false;
    graphics.Clear();
    graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
    EXPECT_EQ(WorldPixel(-5.0f, 0.0f), below) << "drawn before the additive blend was set";
    EXPECT_EQ(WorldPixel(5.0f, 0.0f), above);
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBackground));
}
} // namespace

namespace
{
// A text of more glyphs than the batch holds is drawn in pieces of bounded size, pixel for pixel as the
// same text drawn line by line, and the room it took is given back once frames no longer need it.
TEST_F(BatchedDraw, HugeTextIsDrawnInBoundedPieces)
{
    constexpr int kLines = 350;
    constexpr int kPerLine = 400;
    std::vector<std::string> lines;
    std::string text;
    for (int l = 0; l < kLines; ++l)
    {
        std::string line;
        // The codes run from 33 to 122, which leaves out spaces and control characters. Every
        // character therefore needs a quad, and the glyph count below is simply lines times
        // characters.
        for (int k = 0; k < kPerLine; ++k)
            line += static_cast<char>('!' + (l * 7 + k * 13) % 90);
        lines.push_back(line);
        text += line + "\n";
    }
    // The scale fits the whole text into the view: 400 * 0.75 * 0.05 = 15 units wide from x =
    // -7.5, and 350 * 0.05 = 17.5 units high from y = 8.75.
    const vec2 position{-7.5f, 8.75f}, scale{0.05f, 0.05f};
    const vec4 colour{0.2f, 0.1f, 0.7f, 0.6f};
    // Taken before any large drawing, as the size the batch has to return to at the end.
    const size_t smallRoom = graphics.GetBatch().CapacityBytes();

    graphics.Clear();
    // A pivot of y = l places the line where l line feeds would have put it, so both ways give the
    // same positions.
    for (int l = 0; l < kLines; ++l)
        graphics.DrawText(position, {0.0f, static_cast<float>(l)}, lines[static_cast<size_t>(l)].c_str(),
                          0.0f, scale, colour);
    std::vector<uint8_t> lineByLine = ReadView();

    graphics.Clear();
    graphics.GetBatch().ResetDrawCalls();
    graphics.DrawText(position, {0.0f, 0.0f}, text.c_str(), 0.0f, scale, colour);
    const uint64_t draws = graphics.GetBatch().DrawCalls();
    // Read before the next clear, since the room may be given back as frames pass.
    const size_t hugeRoom = graphics.GetBatch().CapacityBytes();
    std::vector<uint8_t> whole = ReadView();

    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += whole[i] != lineByLine[i] ? 1 : 0;
    // No tolerance here: neighbouring glyph quads overlap and the colour is translucent, so a
    // glyph lost, repeated or reordered where two pieces meet could change pixels.
    EXPECT_EQ(differing, 0u);
    const size_t glyphs = static_cast<size_t>(kLines) * kPerLine;
    // Division rounded up. If the limit were 60000, the 140000 glyphs would take 3 pieces.
    const size_t pieces = (glyphs + Graphics::QuadBatch::kMaxQuads - 1) / Graphics::QuadBatch::kMaxQuads;
    EXPECT_EQ(draws, pieces);
    // Four vertices and six indices per glyph at most for one piece.
    const size_t bound = Graphics::QuadBatch::kMaxQuads * (4 * sizeof(Graphics::QuadBatch::Vertex) + 6 * 4);
    // The bound depends on the size of one piece and not on the text, so a longer text must not
    // make the buffers larger.
    EXPECT_LE(hugeRoom, bound);

    graphics.Clear(); // the frame that needed the room
    // A small frame has to lie between the two clears: the first ends the frame with the huge
    // text, the second ends one that needed little, and after that the capacity must be back at
    // its starting size.
    graphics.DebugDrawText({0.0f, 0.0f}, "small", colour);
    graphics.Clear(); // a frame that did not
    EXPECT_EQ(graphics.GetBatch().CapacityBytes(), smallRoom);
}
} // namespace
