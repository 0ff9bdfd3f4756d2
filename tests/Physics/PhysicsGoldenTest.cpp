#include "Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// The hash of this scene after 600 frames of 1/60 s. A change to it means the simulation's results
// changed: the order of contacts, of the response or of the arithmetic.
constexpr uint64_t kExpectedHash = 0x186649F1613C9300ull;

uint64_t Mix(uint64_t hash, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

using PhysicsGolden = PhysicsTests::PhysicsWorld;

// The final positions and velocities of every body, in store order.
uint64_t StepScene(PhysicsGolden& world)
{
    world.root().levelPath = "Levels/Golden.lvl";
    EXPECT_TRUE(world.root().LoadLevel(world.game));
    EXPECT_EQ(world.Run("Physics:SetGravity(0, -9.8) Physics:SetDrag(0.03125)"), "");
    world.Frames(600, 1.0 / 60.0);
    uint64_t hash = 0xCBF29CE484222325ull;
    auto& transforms = world.root().GetStore<Components::TransformComponent>();
    for (const Components::RigidBodyComponent& body : world.root().GetStore<Components::RigidBodyComponent>())
    {
        const Components::TransformComponent* transform = transforms.Get(body.transform);
        EXPECT_NE(transform, nullptr);
        hash = Mix(hash, transform->position[0]);
        hash = Mix(hash, transform->position[1]);
        hash = Mix(hash, body.velocity.x);
        hash = Mix(hash, body.velocity.y);
    }
    return hash;
}

TEST_F(PhysicsGolden, TwentyCirclesGiveTheSameFinalState)
{
    uint64_t first = StepScene(*this);
    uint64_t second = StepScene(*this); // the level load replaces the objects
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, kExpectedHash) << std::hex << first;
}
} // namespace
