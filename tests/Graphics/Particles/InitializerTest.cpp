/*
 * Emits small bursts from a particle system with a chosen placement and compares the resulting
 * particles with values worked out by hand from a fixed random sequence. Initialized builds the
 * system, seeds the generator and resets the system, so the initializer's draws start at the first
 * listed value. R and Between repeat the expected arithmetic on those values, which makes both the
 * formulas and the order of the draws part of what is checked. The remaining tests cover fixed
 * values, exact angles, several initializers in a row and clones.
 */
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/ParticleSystem.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Graphics::Particles::Particle;
using Graphics::Particles::ParticleSystem;
using namespace Graphics::Particles::Initializers;

// The first values of the Windows runtime's sequence after srand(1).
constexpr int kSeed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145};

// Maps a value from 0 to 32767 onto 0 to 1 with both ends included: 32767 gives exactly 1.
float R(int k)
{
    return static_cast<float>(k) / 32767.0f;
}
// The value expected of RandomBetween when the generator returns k. For example, Between(2, 4, 41)
// is 2 + 41 / 32767 * 2, about 2.0025.
float Between(float min, float max, int k)
{
    return min + R(k) * (max - min);
}

// Two particles emitted by a burst of a system with the placement, set up by the initializer after a
// srand(1).
std::vector<Particle> Initialized(std::unique_ptr<ParticleInitializer> initializer, float scale,
                                  float rotation, vec2 position = {0.0f, 0.0f})
{
    ParticleSystem system(8, -1000.0f);
    system.scale = scale;
    system.rotation = rotation;
    system.position = position;
    system.SetEmitter(std::make_unique<Graphics::Particles::Emitters::EmitOnce>(system, 2));
    system.AddInitializer(std::move(initializer));
    // Seeded right before Reset, because the burst and its draws happen inside Reset; a draw in
    // between would shift every expected value.
    Platform::SeedRandom(1);
    system.Reset();
    // Returned as copies, since the system ends with this function. The slots follow the order of
    // emission, so the first particle used the earlier draws.
    return {system.GetParticle(0), system.GetParticle(1)};
}

TEST(ParticleRandom, WindowsSequenceAndRange)
{
    Platform::SeedRandom(1);
    for (int k : kSeed1)
        EXPECT_EQ(Platform::Rand(), k);
    // Seeding again restarts the sequence, so the next draw is 41 once more.
    Platform::SeedRandom(1);
    EXPECT_EQ(RandomBetween(2.0f, 4.0f), 2.0f + R(41) * 2.0f);
    // Equal bounds give exactly that bound whatever is drawn, because the range is zero. Later
    // tests use this to pin random initializers to fixed values.
    EXPECT_EQ(RandomBetween(5.0f, 5.0f), 5.0f);
}

TEST(Initializers, ValuesForAFixedSeed)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ParticleInitializer>()> make;
        float scale, rotation;
        // Checks the two particles; k are the random values each draws, in order.
        std::function<void(const Particle&, const int* k)> check;
        // Also the offset in kSeed1 at which the second particle's values begin.
        int drawsPerParticle;
    };
    const Case cases[] = {
        {"RandomVelocity", [] { return std::make_unique<RandomVelocity>(0.0f, 1.0f, 2.0f, 6.0f); }, 2.0f,
         0.25f,
         [](const Particle& p, const int* k)
         {
             // The system's rotation adds to the angle and its scale multiplies the speed. With 41
             // and 18467 the angle is about 0.00125 + 0.25 and the speed about 4.254 * 2 = 8.509.
             float angle = Between(0.0f, 1.0f, k[0]) + 0.25f;
             float speed = Between(2.0f, 6.0f, k[1]) * 2.0f;
             // Angles are measured from the +y axis towards +x, hence sine for x and cosine for y.
             EXPECT_FLOAT_EQ(p.velocity.x, std::sin(angle) * speed);
             EXPECT_FLOAT_EQ(p.velocity.y, std::cos(angle) * speed);
             EXPECT_FLOAT_EQ(p.rotation, angle) << "faces its velocity";
             EXPECT_EQ(p.size, 2.0f) << "untouched";
         },
         2},
        {"RandomScale", [] { return std::make_unique<RandomScale>(0.5f, 1.5f); }, 3.0f, 0.0f,
         [](const Particle& p, const int* k)
         {
             // The drawn factor multiplies the system's scale: for 41, about 0.50125 * 3 = 1.504.
             // The base size must follow, or it would still hold the size given at emission.
             EXPECT_FLOAT_EQ(p.size, Between(0.5f, 1.5f, k[0]) * 3.0f);
             EXPECT_EQ(p.baseSize, p.size);
         },
         1},
        {"SquareOffset", [] { return std::make_unique<SquareOffset>(-1.0f, -2.0f, 1.0f, 2.0f); }, 2.0f, 1.0f,
         [](const Particle& p, const int* k)
         {
             // Scaled, not turned.
             EXPECT_FLOAT_EQ(p.position.x, 10.0f + Between(-1.0f, 1.0f, k[0]) * 2.0f);
             // For 18467 the offset is about 0.254, doubled by the scale to 0.509, so y is about
             // 20.509. The rotation of 1 leaves it alone.
             EXPECT_FLOAT_EQ(p.position.y, 20.0f + Between(-2.0f, 2.0f, k[1]) * 2.0f);
         },
         2},
        {"CircleOffset", [] { return std::make_unique<CircleOffset>(0.0f, 1.0f, 2.0f, 3.0f); }, 0.5f, 0.5f,
         [](const Particle& p, const int* k)
         {
             // The arguments are minimum angle, minimum radius, maximum angle, maximum radius. The
             // rotation turns the angle and the scale shrinks the radius: for 18467, about 2.127 *
             // 0.5 = 1.064.
             float angle = Between(0.0f, 2.0f, k[0]) + 0.5f;
             float radius = Between(1.0f, 3.0f, k[1]) * 0.5f;
             EXPECT_FLOAT_EQ(p.position.x, 10.0f + std::sin(angle) * radius);
             EXPECT_FLOAT_EQ(p.position.y, 20.0f + std::cos(angle) * radius);
         },
         2},
        {"Random",
         []
         {
             // The fields run angle, speed, red, green, blue, alpha, life, rotation, size, which
             // is not the order in which they are drawn: life comes first there.
             RandomBlock min{0.0f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f, -1.0f, 0.5f};
             RandomBlock max{std::numbers::pi_v<float>, 3.0f, 0.9f, 0.8f, 0.7f, 0.6f, 5.0f, 1.0f, 2.5f};
             return std::make_unique<RandomInitializer>(min, max);
         },
         2.0f, 0.5f,
         [](const Particle& p, const int* k)
         {
             // Drawn in the order life, red, green, blue, alpha, angle, speed, rotation, size.
             EXPECT_FLOAT_EQ(p.life, Between(1.0f, 5.0f, k[0]));
             EXPECT_EQ(p.maxLife, p.life);
             EXPECT_FLOAT_EQ(p.colour.x, Between(0.1f, 0.9f, k[1]));
             EXPECT_FLOAT_EQ(p.colour.y, Between(0.2f, 0.8f, k[2]));
             EXPECT_FLOAT_EQ(p.colour.z, Between(0.3f, 0.7f, k[3]));
             EXPECT_FLOAT_EQ(p.colour.w, Between(0.4f, 0.6f, k[4]));
             EXPECT_EQ(p.baseAlpha, p.colour.w);
             float angle = Between(0.0f, std::numbers::pi_v<float>, k[5]) + 0.5f;
             float speed = Between(1.0f, 3.0f, k[6]) * 2.0f;
             EXPECT_FLOAT_EQ(p.velocity.x, std::sin(angle) * speed);
             EXPECT_FLOAT_EQ(p.velocity.y, std::cos(angle) * speed);
             // Rotation has a draw of its own here, so unlike with RandomVelocity the particle
             // need not face its velocity.
             EXPECT_FLOAT_EQ(p.rotation, Between(-1.0f, 1.0f, k[7]) + 0.5f);
             EXPECT_FLOAT_EQ(p.size, Between(0.5f, 2.5f, k[8]) * 2.0f);
             EXPECT_EQ(p.baseSize, p.size);
         },
         9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Particle> particles = Initialized(c.make(), c.scale, c.rotation, {10.0f, 20.0f});
        // With 9 draws per particle the second particle runs past the listed values; check the first.
        c.check(particles[0], kSeed1);
        // Two draws per particle need 4 of the 12 values, so the second particle is checked from
        // the third value on; nine draws would need 18.
        if (2 * c.drawsPerParticle <= static_cast<int>(std::size(kSeed1)))
            c.check(particles[1], kSeed1 + c.drawsPerParticle);
    }
}

TEST(Initializers, BasicIsFixedScaledAndTurned)
{
    std::vector<Particle> particles = Initialized(
        std::make_unique<BasicInitializer>(1.0f, -2.0f, 0.1f, 0.2f, 0.3f, 0.4f, 7.0f, 0.25f, 0.5f), 3.0f,
        1.0f);
    for (const Particle& p : particles)
    {
        EXPECT_EQ(p.life, 7.0f);
        EXPECT_EQ(p.maxLife, 7.0f);
        EXPECT_EQ(p.colour, (vec4{0.1f, 0.2f, 0.3f, 0.4f}));
        EXPECT_EQ(p.baseAlpha, 0.4f);
        // Scaled by 3 but not turned by the system's rotation of 1, which only adds to the
        // particle's own: 0.25 + 1 = 1.25.
        EXPECT_EQ(p.velocity, (vec2{3.0f, -6.0f}));
        EXPECT_EQ(p.rotation, 1.25f);
        EXPECT_EQ(p.size, 1.5f);
        EXPECT_EQ(p.baseSize, 1.5f);
    }
    Platform::SeedRandom(1);
    EXPECT_EQ(Platform::Rand(), kSeed1[0]) << "Basic draws no random value";
}

TEST(Initializers, EdgePlacements)
{
    const float pi = std::numbers::pi_v<float>;
    // Angles 0 to 0 and speeds 1 to 1 at scale 2: along +y at 2 units per second, rotation 0.
    std::vector<Particle> up =
        Initialized(std::make_unique<RandomVelocity>(0.0f, 0.0f, 1.0f, 1.0f), 2.0f, 0.0f);
    EXPECT_EQ(up[0].velocity, (vec2{0.0f, 2.0f}));
    EXPECT_EQ(up[0].rotation, 0.0f);
    // Angle pi/2, radius 1 at scale 1: one unit along +x.
    std::vector<Particle> right = Initialized(
        std::make_unique<CircleOffset>(pi / 2.0f, 1.0f, pi / 2.0f, 1.0f), 1.0f, 0.0f, {4.0f, 5.0f});
    EXPECT_FLOAT_EQ(right[0].position.x, 5.0f);
    // The cosine of a float pi/2 is not exactly zero, so y is compared with a tolerance.
    EXPECT_NEAR(right[0].position.y, 5.0f, 1e-6f);
}

TEST(Initializers, LaterOnesOverwriteAndOffsetsAdd)
{
    ParticleSystem system(4, -1000.0f);
    system.position = {1.0f, 1.0f};
    system.SetEmitter(std::make_unique<Graphics::Particles::Emitters::EmitOnce>(system, 1));
    // Sets a velocity and a rotation that the BasicInitializer after it replaces; the result shows
    // that initializers run in the order they were added.
    system.AddInitializer(std::make_unique<RandomVelocity>(1.0f, 1.0f, 5.0f, 5.0f));
    system.AddInitializer(std::make_unique<BasicInitializer>(0.0f, 3.0f, 1, 1, 1, 1, 10, 0.5f, 1));
    system.AddInitializer(std::make_unique<SquareOffset>(2.0f, 0.0f, 2.0f, 0.0f));
    system.AddInitializer(std::make_unique<SquareOffset>(0.0f, -1.0f, 0.0f, -1.0f));
    system.Reset();
    const Particle& p = system.GetParticle(0);
    EXPECT_EQ(p.velocity, (vec2{0.0f, 3.0f}));
    EXPECT_EQ(p.rotation, 0.5f);
    // Equal bounds make both offsets fixed, and they add to the position: (1, 1) + (2, 0) + (0,
    // -1) = (3, 0).
    EXPECT_EQ(p.position, (vec2{3.0f, 0.0f}));
}

TEST(Initializers, ClonesKeepTheirSettings)
{
    // Nine different values, so a clone that mixed up its fields would show; the first and last
    // are checked.
    BasicInitializer basic(1, 2, 3, 4, 5, 6, 7, 8, 9);
    std::unique_ptr<ParticleInitializer> clone = basic.Clone();
    auto* copy = dynamic_cast<BasicInitializer*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size, 9.0f);
    EXPECT_EQ(copy->velocityX, 1.0f);
    // The original is a temporary gone by the end of this statement, so the clone must hold its
    // own settings.
    std::unique_ptr<ParticleInitializer> circle = CircleOffset(1, 2, 3, 4).Clone();
    EXPECT_EQ(dynamic_cast<CircleOffset&>(*circle).maximumRadius, 4.0f);
}
} // namespace
