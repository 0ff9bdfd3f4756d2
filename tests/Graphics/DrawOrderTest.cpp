/*
 * Checks which square ends up on top, first by calling the draw-order comparison on hand-built
 * entries, then by drawing frames and reading pixels back. The pixel tests fill the root space
 * with objects, change components directly through the stores, draw a frame and compare single
 * pixels with expected colours. The base fixture holds the graphics system and the derived one the
 * game, so teardown empties the space before graphics shuts down. The last test compares profiler
 * scopes instead of pixels.
 */
#include "Components/Graphics/SquareComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Graphics/DrawEntry.h"
#include "Graphics/GraphicsFixture.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"
#include "Support/ProfileScopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Components::TransformComponent;
using Components::Graphics::SquareComponent;
using Graphics::DrawEntry;
using TestSupport::LogCapture;
using TestSupport::Rgba;

TEST(DrawEntryOrder, DepthThenHandleWithMissingTransformsLast)
{
    GameObjectHandle nobody;
    std::vector<TransformComponent> transforms;
    // Entries keep pointers into this vector, so it is filled before the first entry is made;
    // growing it later could move the elements and leave the pointers dangling. Indices 0 and 2
    // share depth 5 to allow ties.
    for (int32_t z : {5, -3, 5})
    {
        transforms.emplace_back(nobody);
        transforms.back().Z = z;
    }
    // The arguments run generation, slot while Handle takes slot, generation, so entry(0, 1, 7) is
    // generation 1, slot 7. A negative index gives a null Transform.
    auto entry = [&](int index, uint32_t generation, uint32_t slot)
    {
        DrawEntry e;
        e.transform = index < 0 ? nullptr : &transforms[static_cast<size_t>(index)];
        e.handle = Handle(slot, generation).Value();
        return e;
    };
    struct Case
    {
        DrawEntry a;
        DrawEntry b;
        bool before;
    };
    // Rows that differ in several keys show which one wins: generation 1 with slot 7 precedes
    // generation 2 with slot 0, and a Transform at depth 5 precedes a missing one despite its
    // higher handle. Equal entries must give false, as a sort needs a strict ordering.
    const Case cases[] = {
        {entry(1, 1, 0), entry(0, 1, 0), true}, // depth -3 before depth 5
        {entry(0, 1, 0), entry(1, 1, 0), false},
        {entry(0, 1, 7), entry(2, 2, 0), true},  // equal depth: the lower generation first
        {entry(0, 2, 0), entry(2, 2, 1), true},  // equal generation: the lower slot first
        {entry(0, 2, 1), entry(2, 2, 1), false}, // equal: neither before the other
        {entry(0, 9, 9), entry(-1, 1, 0), true}, // a missing Transform goes last
        {entry(-1, 1, 0), entry(0, 9, 9), false},
        {entry(-1, 1, 0), entry(-1, 1, 1), true}, // two missing: by handle
        {entry(-1, 1, 1), entry(-1, 1, 1), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(DrawEntry::DrawsBefore(cases[i].a, cases[i].b), cases[i].before) << i;
}

// A graphics system on the shared window and a game whose root space holds the drawables.
class DrawOrder : public TestSupport::GraphicsFixture
{
protected:
    DrawOrder() : game(nullptr, Core::GameSettings{}) {}
    void TearDown() override
    {
        // The space's objects go first, while the graphics system is still running. This override
        // replaces the base version, so Shutdown depends on the explicit call below.
        game.rootSpace.DestroyNow(game);
        GraphicsFixture::TearDown();
    }

    Space& space() { return game.rootSpace; }

    // An object with a Transform at (x, y) of depth z and a Square of the colour; returns the object.
    GameObjectHandle AddSquare(float x, float y, int32_t z, vec4 colour, vec2 scale = {1.0f, 1.0f})
    {
        GameObjectHandle owner = space().GetObjectFactory().Create();
        AddSquareTo(owner, x, y, z, colour, scale);
        return owner;
    }

    void AddSquareTo(const GameObjectHandle& owner, float x, float y, int32_t z, vec4 colour,
                     vec2 scale = {1.0f, 1.0f})
    {
        // The owner must have a Transform once the Square is on it, because the pointer below is
        // used without a null check.
        Handle square = owner.Get().AddComponent(Components::Square);
        TransformComponent* transform = Transform(owner);
        transform->position[0] = x;
        transform->position[1] = y;
        transform->Z = z;
        transform->scale[0] = scale.x;
        transform->scale[1] = scale.y;
        space().GetStore<SquareComponent>().Get(square)->colour = colour;
    }

    TransformComponent* Transform(const GameObjectHandle& owner)
    {
        return space().GetStore<TransformComponent>().Get(owner.Get().GetTransform());
    }
    SquareComponent* Square(const GameObjectHandle& owner)
    {
        return space().GetStore<SquareComponent>().Get(owner.Get().GetComponent(Components::Square));
    }

    // Clears first, so a pixel left from an earlier frame can't pass for a new one; tests that
    // draw twice depend on this.
    void Frame()
    {
        graphics.Clear();
        graphics.Update(game, space(), 1.0 / 60.0, 0.0, 0.0);
    }

    Core::Game game;
};

const vec4 kRedColour{1.0f, 0.0f, 0.0f, 1.0f};
const vec4 kBlueColour{0.0f, 0.0f, 1.0f, 1.0f};
const vec4 kGreenColour{0.0f, 1.0f, 0.0f, 1.0f};

TEST_F(DrawOrder, SquareCoversItsTransformScaledInPixels)
{
    LogCapture log;
    AddSquare(2.0f, 1.0f, 0, kRedColour, {2.0f, 3.0f});
    Frame();
    // 36 pixels per world unit: x from 1 to 3 is pixels 676 to 748, y from -0.5 to 2.5 is rows 270 to 378.
    struct Probe
    {
        int x, y;
        Rgba colour;
    };
    // The red corner probes lie 2 pixels inside the edges and the outer ones 3 pixels outside,
    // which leaves room for rounding. Pixel (640, 360) is the world origin, where a square that
    // ignored its position would show.
    const Probe probes[] = {
        {712, 324, TestSupport::kRed},        {678, 272, TestSupport::kRed},
        {746, 376, TestSupport::kRed},        {673, 324, TestSupport::kBackground},
        {751, 324, TestSupport::kBackground}, {712, 267, TestSupport::kBackground},
        {712, 381, TestSupport::kBackground}, {640, 360, TestSupport::kBackground},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour)) << p.x << "," << p.y;
    EXPECT_TRUE(graphics.debugSquares.empty()) << "the update empties the queues";
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, ""), 0u);
}

TEST_F(DrawOrder, SquareFollowsItsWorldPlacementThroughTheParent)
{
    GameObjectHandle parent = space().GetObjectFactory().Create();
    Handle parentTransform = parent.Get().AddComponent(Components::Transform);
    Transform(parent)->position[0] = 4.0f;
    Transform(parent)->rotation = 1.5707964f;
    GameObjectHandle child = AddSquare(2.0f, 0.0f, 0, kRedColour, {2.0f, 0.5f});
    // The position (2, 0) set before parenting counts as local afterwards; kept as a world
    // position, it would leave the square at (2, 0).
    Transform(child)->SetParent(parentTransform, true);
    Frame();
    // Local (2, 0) turned by 90 degrees about the parent at (4, 0): world (4, 2); the square turns too, so
    // its long side runs vertically.
    EXPECT_TRUE(Near(WorldPixel(4.0f, 2.0f), TestSupport::kRed));
    // Turned, the 2 by 0.5 square covers x 3.75 to 4.25 and y 1 to 3, so (4, 2.8) is inside and
    // (4.6, 2) outside; unturned it would be the reverse. (6, 0) is where the child would lie if
    // the parent's rotation did not move it.
    EXPECT_TRUE(Near(WorldPixel(4.0f, 2.8f), TestSupport::kRed));
    EXPECT_TRUE(Near(WorldPixel(4.6f, 2.0f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(6.0f, 0.0f), TestSupport::kBackground));
}

TEST_F(DrawOrder, NewSquareIsAVisibleWhiteUnitSquare)
{
    // AddSquare would overwrite the colour, so the Square is added directly to keep its defaults.
    GameObjectHandle owner = space().GetObjectFactory().Create();
    owner.Get().AddComponent(Components::Square);
    EXPECT_EQ(Square(owner)->colour, (vec4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Square(owner)->size, (vec2{1.0f, 1.0f}));
    EXPECT_TRUE(Square(owner)->visible);
}

TEST_F(DrawOrder, HigherDepthLiesOnTopWhateverTheCreationOrder)
{
    // The squares span x -0.5 to 0.5, 0 to 1 and 0.5 to 1.5, so the first two probes fall in
    // overlaps and 1.4 on green alone. Drawn in creation order, blue would cover red at 0.25.
    AddSquare(0.0f, 0.0f, 20, kRedColour);
    AddSquare(0.5f, 0.0f, 10, kBlueColour);
    AddSquare(1.0f, 0.0f, -5, kGreenColour);
    Frame();
    EXPECT_TRUE(Near(WorldPixel(0.25f, 0.0f), TestSupport::kRed)) << "depth 20 over depth 10";
    EXPECT_TRUE(Near(WorldPixel(0.75f, 0.0f), TestSupport::kBlue)) << "depth 10 over depth -5";
    EXPECT_TRUE(Near(WorldPixel(1.4f, 0.0f), TestSupport::kGreen));
}

TEST_F(DrawOrder, EqualDepthDrawsTheLowerHandleFirst)
{
    GameObjectHandle first = space().GetObjectFactory().Create();
    GameObjectHandle second = space().GetObjectFactory().Create();
    ASSERT_LT(first.handle.Value(), second.handle.Value());
    // The Square store gathers the second object's square first.
    AddSquareTo(second, 0.5f, 0.0f, 3, kBlueColour);
    // Drawn in the order the squares were added, red would come last and cover x = 0.25. Blue on
    // top shows that the owner's handle decides, not the component's place in the store.
    AddSquareTo(first, 0.0f, 0.0f, 3, kRedColour);
    Frame();
    EXPECT_TRUE(Near(WorldPixel(0.25f, 0.0f), TestSupport::kBlue)) << "the higher handle lies on top";
}

TEST_F(DrawOrder, InvisibleAndRemovedSquaresAreNotDrawn)
{
    GameObjectHandle hidden = AddSquare(-3.0f, 0.0f, 0, kRedColour);
    GameObjectHandle removed = AddSquare(0.0f, 0.0f, 0, kRedColour);
    AddSquare(3.0f, 0.0f, 0, kGreenColour);
    Square(hidden)->visible = false;
    removed.Get().RemoveComponent(Components::Square); // marked, not yet swept
    // No DeleteDestroyedObjects runs before this frame, so drawing itself has to pass over the
    // marked component.
    Frame();
    EXPECT_TRUE(Near(WorldPixel(-3.0f, 0.0f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(3.0f, 0.0f), TestSupport::kGreen));

    Square(hidden)->visible = true;
    Frame();
    EXPECT_TRUE(Near(WorldPixel(-3.0f, 0.0f), TestSupport::kRed));
}

TEST_F(DrawOrder, PausedSpaceIsStillDrawnWithItsDebugQueues)
{
    AddSquare(0.0f, 0.0f, 0, kRedColour);
    graphics.debugLines.push_back({{-5.0f, -5.0f}, {5.0f, -5.0f}, kBlueColour});
    space().paused = true;
    Frame();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kRed));
    EXPECT_TRUE(Near(WorldPixel(0.0f, -5.0f), TestSupport::kBlue));
    EXPECT_TRUE(graphics.debugLines.empty());

    // Queued shapes appear once only.
    Frame();
    EXPECT_TRUE(Near(WorldPixel(0.0f, -5.0f), TestSupport::kBackground));
}

TEST_F(DrawOrder, SquareWhoseTransformWasRemovedIsLoggedAndSkipped)
{
    GameObjectHandle orphan = AddSquare(0.0f, 0.0f, 0, kRedColour);
    AddSquare(3.0f, 0.0f, 1, kGreenColour);
    orphan.Get().RemoveComponent(Components::Transform);
    // The sweep takes the Transform out while the Square must survive it; otherwise there would be
    // nothing to skip.
    space().DeleteDestroyedObjects(game);
    ASSERT_NE(Square(orphan), nullptr);

    LogCapture log;
    Frame();
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, "Square comopnent has no transform!"), 1u);
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(3.0f, 0.0f), TestSupport::kGreen));

    // Once per component, not once per frame; another orphan logs its own line.
    Frame();
    // The same capture stays open through all five frames, so the counts add up: 1 after three
    // frames, 2 after the second orphan's two.
    Frame();
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, "Square comopnent has no transform!"), 1u);
    GameObjectHandle second = AddSquare(-3.0f, 0.0f, 2, kRedColour);
    second.Get().RemoveComponent(Components::Transform);
    space().DeleteDestroyedObjects(game);
    Frame();
    Frame();
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, "Square comopnent has no transform!"), 2u);
    EXPECT_TRUE(Near(WorldPixel(3.0f, 0.0f), TestSupport::kGreen));
}
TEST_F(DrawOrder, UpdateOpensTheNamedScopesAndSkipsParticleUpdateWhenPaused)
{
    const std::vector<std::string> drawing = {
        "Graphics/Setup render",
        "Graphics/Setup render/Add SquareComponents",
        "Graphics/Setup render/Add Sprite Components",
        "Graphics/Setup render/Add Text Components",
        "Graphics/Setup render/Add Particle Components",
        "Graphics/Setup render/Sort",
        "Graphics/Render graphics",
        "Graphics/Render graphics/Drawable",
        "Graphics/Render graphics/Particle Draw",
        "Graphics/Render graphics/Debug Squares",
        "Graphics/Render graphics/Debug Cicles",
        "Graphics/Render graphics/Debug Lines",
    };
    AddSquare(0.0f, 0.0f, 0, kRedColour);
    for (bool paused : {false, true})
    {
        space().paused = paused;
        // Discards what earlier work recorded, so that the next TakeFrame holds this update alone.
        Debug::Profiler::TakeFrame();
        {
            Debug::ProfileScope root("Root");
            graphics.Update(game, space(), 1.0 / 60.0, 0.0, 0.0);
        }
        std::vector<std::string> expected = {"Graphics"};
        if (!paused)
            expected.push_back("Graphics/Particle Update");
        // The comparison covers order as well as content: 14 paths while running, with the
        // particle update second, and 13 when paused.
        expected.insert(expected.end(), drawing.begin(), drawing.end());
        EXPECT_EQ(TestSupport::ScopePaths(Debug::Profiler::TakeFrame(), 0, ""), expected)
            << "paused " << paused;
    }
}
} // namespace
