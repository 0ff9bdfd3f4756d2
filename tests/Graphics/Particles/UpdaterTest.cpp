/*
 * These tests apply single updaters to a hand-built particle and check the fields they change. The
 * particle never enters a pool; the system passed along only supplies scale, position and
 * rotation. Fresh makes the particle, a case may adjust it, and Stepped ages and updates it over
 * the listed steps before the check runs. Further tests cover the hue colours, the pull of the
 * vortex, the exact rounding of the products, and cloning.
 */
#include "Graphics/Particles/ParticleSystem.h"
#include "Graphics/Particles/Updaters.h"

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
using namespace Graphics::Particles::Updaters;

// Colour alpha is 1 while the base alpha is 0.8, so a fade that heads for the wrong one is
// noticed. Life equals the maximum life, which makes the particle's age 0.
Particle Fresh(float life = 10.0f)
{
    Particle p{};
    p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p.baseAlpha = 0.8f;
    p.baseSize = 2.0f;
    p.size = 2.0f;
    p.life = life;
    p.maxLife = life;
    return p;
}

// Runs the updater over the steps as the system does: life lowered first, then the update.
Particle Stepped(ParticleUpdater& updater, Particle p, const std::vector<float>& steps, float scale = 1.0f)
{
    ParticleSystem system(1, -1000.0f);
    system.scale = scale;
    for (float dt : steps)
    {
        // The order matters to updaters that go by life: after one step of 0.25 a fade over 0.5 s
        // has to be half done, and updating before ageing would still find it at the start.
        p.life -= dt;
        updater.Update(system, p, dt, 0.0f, 0.0f);
    }
    return p;
}

TEST(Updaters, EffectOverKnownSteps)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ParticleUpdater>()> make;
        // Runs on the fresh particle before the first step, so it can override velocity, life or
        // colour.
        std::function<void(Particle&)> prepare;
        std::vector<float> steps;
        // The scale of the system multiplies the force: -9.8 over two steps of 0.5 s at scale 2
        // gives -19.6.
        float scale;
        std::function<void(const Particle&)> check;
    };
    // Fading and scaling in rise with the time lived towards the base value and stop there: 0.25 s
    // of 0.5 s gives 0.8 * 0.5 = 0.4, and 0.75 s gives 0.8, not more. A duration of 0 has to give
    // the full value at once instead of a division by zero.
    const Case cases[] = {
        {"drag halves in one step",
         [] { return std::make_unique<DragUpdater>(2.0f); },
         [](Particle& p) {
             p.velocity = {4.0f, -8.0f};
         },
         {0.25f},
         1.0f,
         [](const Particle& p) {
             // The factor for the step is 1 - 2 * 0.25 = 0.5.
             EXPECT_EQ(p.velocity, (vec2{2.0f, -4.0f}));
         }},
        {"drag above 1 per step reverses",
         [] { return std::make_unique<DragUpdater>(3.0f); },
         [](Particle& p) {
             // Here the factor is 1 - 3 * 0.5 = -0.5, which turns 4 into -2: the drag is not
             // clamped at a standstill.
             p.velocity = {4.0f, 0.0f};
         },
         {0.5f},
         1.0f,
         [](const Particle& p) { EXPECT_EQ(p.velocity.x, -2.0f); }},
        {"position",
         [] { return std::make_unique<PositionUpdater>(); },
         [](Particle& p) {
             p.velocity = {2.0f, -1.0f};
         },
         {0.5f, 0.25f},
         1.0f,
         [](const Particle& p) {
             // Two steps add up to 0.75 s, so 2 * 0.75 = 1.5 and -1 * 0.75 = -0.75.
             EXPECT_EQ(p.position, (vec2{1.5f, -0.75f}));
         }},
        {"force scaled by the system",
         [] { return std::make_unique<ForceUpdater>(0.0f, -9.8f); },
         [](Particle&) {},
         {0.5f, 0.5f},
         2.0f,
         [](const Particle& p) { EXPECT_FLOAT_EQ(p.velocity.y, -19.6f); }},
        {"fade in half way",
         [] { return std::make_unique<FadeInUpdater>(0.5f); },
         [](Particle&) {},
         {0.25f},
         1.0f,
         [](const Particle& p) { EXPECT_FLOAT_EQ(p.colour.w, 0.4f); }},
        {"fade in done",
         [] { return std::make_unique<FadeInUpdater>(0.5f); },
         [](Particle&) {},
         {0.25f, 0.25f, 0.25f},
         1.0f,
         [](const Particle& p) { EXPECT_FLOAT_EQ(p.colour.w, 0.8f); }},
        {"fade in over 0 seconds",
         [] { return std::make_unique<FadeInUpdater>(0.0f); },
         [](Particle&) {},
         {0.0f},
         1.0f,
         [](const Particle& p) { EXPECT_EQ(p.colour.w, 0.8f); }},
        {"scale in half way",
         [] { return std::make_unique<ScaleInUpdater>(1.0f); },
         [](Particle&) {},
         {0.5f},
         1.0f,
         [](const Particle& p) { EXPECT_FLOAT_EQ(p.size, 1.0f); }},
        {"scale in over 0 seconds",
         [] { return std::make_unique<ScaleInUpdater>(0.0f); },
         [](Particle&) {},
         {0.0f, 0.1f},
         1.0f,
         [](const Particle& p) { EXPECT_EQ(p.size, 2.0f); }},
        {"linear scale",
         [] { return std::make_unique<LinearScaleUpdater>(1.0f); },
         [](Particle&) {},
         {0.5f, 0.5f},
         1.0f,
         [](const Particle& p)
         {
             // The base size itself grows, by 1 per second from 2, and the size follows it.
             EXPECT_FLOAT_EQ(p.baseSize, 3.0f);
             EXPECT_EQ(p.size, p.baseSize);
         }},
        {"hue at life 10",
         [] { return std::make_unique<HueUpdater>(); },
         [](Particle& p) { p.colour.w = 0.3f; },
         {0.0f},
         1.0f,
         [](const Particle& p)
         {
             // -10 s in degrees is -572.96, so the hue is 147.04: green with some blue.
             EXPECT_FLOAT_EQ(p.colour.x, 0.0f);
             EXPECT_FLOAT_EQ(p.colour.y, 1.0f);
             // Two turns added to -572.96 give 147.04, which lies 27.04 degrees past pure green;
             // over a sector of 60 degrees that is 0.4507 of blue.
             EXPECT_NEAR(p.colour.z, 0.4507f, 1e-3f);
             EXPECT_EQ(p.colour.w, 0.3f) << "alpha unchanged";
         }},
        {"hue after a whole turn",
         [] { return std::make_unique<HueUpdater>(); },
         [](Particle& p) { p.life = 4.0f * std::numbers::pi_v<float>; },
         {0.0f},
         1.0f,
         [](const Particle& p)
         {
             // The hue is minus the life in radians, so 4 pi means -720 degrees and comes back to
             // red. The float value of pi is rounded, hence the tolerance.
             EXPECT_NEAR(p.colour.x, 1.0f, 1e-4f);
             EXPECT_NEAR(p.colour.y, 0.0f, 1e-4f);
             EXPECT_NEAR(p.colour.z, 0.0f, 1e-4f);
         }},
        {"hue goes on after death",
         [] { return std::make_unique<HueUpdater>(); },
         [](Particle& p) { p.life = -std::numbers::pi_v<float> / 3.0f; },
         {0.0f},
         1.0f,
         [](const Particle& p)
         {
             // 60 degrees: yellow.
             EXPECT_NEAR(p.colour.x, 1.0f, 1e-4f);
             // A life of -pi / 3 gives +60 degrees, so the hue runs on smoothly through zero life.
             EXPECT_NEAR(p.colour.y, 1.0f, 1e-4f);
             EXPECT_NEAR(p.colour.z, 0.0f, 1e-4f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ParticleUpdater> updater = c.make();
        Particle p = Fresh();
        c.prepare(p);
        c.check(Stepped(*updater, p, c.steps, c.scale));
    }
}

TEST(Updaters, HueSectors)
{
    // Apart from 0, the angles are the middles of the six 60 degree sectors, where one channel is
    // full, one is 0 and the third is half way. At 30 green is rising, at 90 red is falling.
    struct Case
    {
        float degrees;
        vec4 colour;
    };
    const Case cases[] = {
        {0.0f, {1, 0, 0, 1}},      {30.0f, {1, 0.5f, 0, 1}},  {90.0f, {0.5f, 1, 0, 1}},
        {150.0f, {0, 1, 0.5f, 1}}, {210.0f, {0, 0.5f, 1, 1}}, {270.0f, {0.5f, 0, 1, 1}},
        {330.0f, {1, 0, 0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        vec4 colour = HueColour(c.degrees, 1.0f);
        EXPECT_NEAR(colour.x, c.colour.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(colour.y, c.colour.y, 1e-5f) << c.degrees;
        EXPECT_NEAR(colour.z, c.colour.z, 1e-5f) << c.degrees;
    }
}

TEST(Updaters, VortexPullsWeakeningWithDistance)
{
    ParticleSystem system(1, -1000.0f);
    system.position = {1.0f, 1.0f};
    // An offset of 0 puts the centre on the system's position, (1, 1), with a strength of 2.
    VortexUpdater vortex(0.0f, 0.0f, 2.0f);
    struct Case
    {
        vec2 at;
        vec2 change; // per second
    };
    // The change is the vector to the centre times strength over squared distance. From (3, 1)
    // that vector is (-2, 0), so the factor is 2 / 4 and the change (-1, 0). At the centre the
    // squared distance is 0 and needs handling of its own.
    const Case cases[] = {
        {{3.0f, 1.0f}, {-1.0f, 0.0f}}, // distance 2: strength / distance
        {{1.0f, -3.0f}, {0.0f, 0.5f}}, // distance 4
        {{1.0f, 1.0f}, {0.0f, 0.0f}},  // at the centre: no pull, no NaN
    };
    for (const Case& c : cases)
    {
        Particle p = Fresh();
        p.position = c.at;
        // Half a second, so that a pull that ignored the time step would come out twice too large.
        vortex.Update(system, p, 0.5f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(p.velocity.x, c.change.x * 0.5f) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(p.velocity.y, c.change.y * 0.5f) << c.at.x << "," << c.at.y;
    }

    // The centre is placed in the system's frame: scaled and turned like directions (angle 0 along +y).
    system.scale = 2.0f;
    system.rotation = std::numbers::pi_v<float> / 2.0f;
    VortexUpdater turned(0.0f, 1.0f, 1.0f); // one unit along +y, turned to +x, scaled to 2: (3, 1)
    Particle p = Fresh();
    // The centre is 2 away, which at scale 2 counts as 1: the distance is measured in the system's
    // units, and the resulting pull is scaled back up.
    p.position = {3.0f, 3.0f};
    turned.Update(system, p, 1.0f, 0.0f, 0.0f);
    // d = (0, -2), q = 1, f = 1: change d * f * s = (0, -4).
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -4.0f, 1e-4f);

    // The system is read at each update, so the new scale affects the existing vortex. A distance
    // measured in units of 0 must not let infinity or NaN into the velocity.
    system.scale = 0.0f;
    p = Fresh();
    vortex.Update(system, p, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y)) << "a scale of 0";
}

// The products are taken left to right, velocity first; another grouping rounds differently in the last
// bit for these values.
TEST(Updaters, ProductsRoundInTheirWrittenOrder)
{
    // A thirtieth has no exact binary form, so the order of the multiplications can show in the
    // last bit.
    const float dt = 1.0f / 30.0f;
    ParticleSystem system(1, -1000.0f);

    Particle p = Fresh();
    p.velocity = {3.0f, 0.0f};
    DragUpdater(1.1f).Update(system, p, dt, 0.0f, 0.0f);
    float drag = 3.0f * 1.1f;
    // One product per statement spells out the order (3 * 1.1) * dt. The check is for exact
    // equality, since a comparison with a tolerance would accept any grouping.
    drag = drag * dt;
    EXPECT_EQ(p.velocity.x, 3.0f - drag);

    system.scale = 3.0f;
    p = Fresh();
    ForceUpdater(0.0f, -9.8f).Update(system, p, dt, 0.0f, 0.0f);
    float force = -9.8f * dt;
    // For the force, time comes before scale; for the vortex below, scale comes before time.
    force = force * 3.0f;
    EXPECT_EQ(p.velocity.y, force);

    // d = (-1.5, 0), q = 2.25, f = 2 / 2.25: d * f * s * dt.
    system.scale = 1.0f;
    system.position = {1.0f, 1.0f};
    p = Fresh();
    p.position = {2.5f, 1.0f};
    VortexUpdater(0.0f, 0.0f, 2.0f).Update(system, p, dt, 0.0f, 0.0f);
    float f = 2.0f / 2.25f;
    float pull = -1.5f * f;
    // Multiplying by 1 changes no bit; the line keeps the order of the factors complete.
    pull = pull * 1.0f;
    pull = pull * dt;
    EXPECT_EQ(p.velocity.x, pull);
    EXPECT_EQ(p.velocity.y, 0.0f);
}

TEST(Updaters, ClonesCopyTheFlagAndTheFields)
{
    DragUpdater drag(1.5f);
    // The flag belongs to the shared base, so a clone that rebuilt itself from the drag value
    // alone would lose it.
    drag.runWhileDying = true;
    std::unique_ptr<ParticleUpdater> clone = drag.Clone();
    EXPECT_TRUE(clone->runWhileDying);
    EXPECT_EQ(dynamic_cast<DragUpdater&>(*clone).drag, 1.5f);
    // The temporary clone lives until the end of the statement, so its field can still be read. A
    // wrong type would make the reference cast throw and fail the test.
    EXPECT_EQ(dynamic_cast<VortexUpdater&>(*VortexUpdater(1, 2, 3).Clone()).strength, 3.0f);
    EXPECT_FALSE(HueUpdater().Clone()->runWhileDying);
}
} // namespace
