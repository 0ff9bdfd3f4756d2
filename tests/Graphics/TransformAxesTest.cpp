/*
 * Gives one object in the root space and one in a child space a transform, then checks the debug
 * lines that drawing from the root queues on the game's graphics. The child's transform has its
 * own position, scale and quarter turn, so each of them shows in the end points, while the root's
 * keeps its defaults.
 */
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <gtest/gtest.h>

namespace
{
// The axes of a Transform: half its scale along its turned x (red) and y (green) directions.
TEST(TransformAxes, EveryTransformOfTheTreeQueuesTwoLines)
{
    Core::Game game(nullptr, Core::GameSettings{});
    Space* child = game.rootSpace.CreateChildSpace();
    GameObjectHandle object = child->GetObjectFactory().Create();
    Handle handle = object.Get().AddComponent(Components::Transform);
    Components::TransformComponent* transform = child->GetStore<Components::TransformComponent>().Get(handle);
    transform->position[0] = 1.0f;
    transform->position[1] = 2.0f;
    transform->scale[0] = 4.0f;
    transform->scale[1] = 2.0f;
    transform->rotation = 1.5707964f;
    GameObjectHandle rootObject = game.rootSpace.GetObjectFactory().Create();
    rootObject.Get().AddComponent(Components::Transform);

    game.rootSpace.DebugDrawTransforms(game);
    const auto& lines = game.graphics.debugLines;
    ASSERT_EQ(lines.size(), 4u);
    // The child's first, then the root's.
    EXPECT_EQ(lines[0].from, (vec2{1.0f, 2.0f}));
    // Half of scale x, 2, turned a quarter turn points along +y: (1, 2) + (0, 2) = (1, 4).
    EXPECT_NEAR(lines[0].to.x, 1.0f, 1e-5f);
    EXPECT_NEAR(lines[0].to.y, 4.0f, 1e-5f);
    EXPECT_EQ(lines[0].colour, (vec4{1.0f, 0.0f, 0.0f, 1.0f}));
    // Half of scale y, 1, turns to -x: (1, 2) + (-1, 0) = (0, 2).
    EXPECT_NEAR(lines[1].to.x, 0.0f, 1e-5f);
    EXPECT_NEAR(lines[1].to.y, 2.0f, 1e-5f);
    EXPECT_EQ(lines[1].colour, (vec4{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(lines[2].from, (vec2{0.0f, 0.0f}));
    EXPECT_EQ(lines[2].to, (vec2{0.5f, 0.0f}));
    EXPECT_EQ(lines[3].to, (vec2{0.0f, 0.5f}));
    game.rootSpace.DestroyNow(game);
}
} // namespace
