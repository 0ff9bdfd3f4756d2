#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/ParticleSystem.h"
#include "Graphics/Particles/Terminators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Graphics::Particles::ParticleSystem;
using namespace Graphics::Particles::Emitters;

// The particles each step adds to a system of the capacity driven by the emitter.
template <class Make>
std::vector<uint32_t> Emissions(uint64_t capacity, Make make, const std::vector<float>& steps)
{
    ParticleSystem system(capacity, -1000.0f);
    system.SetEmitter(make(system));
    std::vector<uint32_t> counts;
    for (float dt : steps)
    {
        uint32_t before = system.AliveCount();
        system.Update(dt, 0.0f, 0.0f);
        counts.push_back(system.AliveCount() - before);
    }
    return counts;
}

TEST(ConstantEmitter, ParticlesPerStep)
{
    struct Case
    {
        float rate;
        uint64_t capacity;
        std::vector<float> steps;
        std::vector<uint32_t> counts;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {2.0f, 100, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {0, 1, 0, 1, 1}}, // first after a whole interval
        {4.0f, 100, {0.6f, 0.6f, 0.6f}, {2, 2, 3}},                   // a long step emits several
        {0.0f, 100, {1.0f, 100.0f}, {0, 0}},                          // rate 0 never emits
        {-5.0f, 100, {1.0f, 100.0f}, {0, 0}},                         // nor does a negative rate
        {-inf, 100, {1.0f, 100.0f}, {0, 0}},                          // an infinitely negative one
        {-0.0f, 100, {1.0f, 100.0f}, {0, 0}},                         // negative zero
        {-1e-45f, 100, {1.0f, 100.0f}, {0, 0}},                       // the smallest negative one
        {std::nanf(""), 100, {1.0f, 100.0f}, {0, 0}},                 // not a number
        {10.0f, 3, {1.0f, 1.0f}, {3, 0}},                             // at most the free room
        {1e30f, 50, {0.1f, 0.1f}, {50, 0}},                           // an absurd rate fills the pool
        {inf, 50, {0.1f}, {50}},                                      // so does an infinite one
        {1.0f, 20, {1e30f, 1e30f}, {20, 0}},                          // and an absurd step
    };
    for (const Case& c : cases)
    {
        auto make = [&](ParticleSystem& system) { return std::make_unique<EmitConstant>(system, c.rate); };
        EXPECT_EQ(Emissions(c.capacity, make, c.steps), c.counts) << "rate " << c.rate;
    }
}

TEST(ConstantEmitter, FullPoolPassesIntervalsWithoutParticles)
{
    // Capacity 2, rate 10: the third interval of the first second meets a full pool and passes; once a
    // particle leaves, the countdown carries on from where the whole intervals left it.
    ParticleSystem system(2, -1000.0f);
    auto emitter = std::make_unique<EmitConstant>(system, 10.0f);
    EmitConstant* constant = emitter.get();
    system.SetEmitter(std::move(emitter));
    system.Update(0.95f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 2u);
    EXPECT_GE(constant->countdown, 0.0f);
    EXPECT_LT(constant->countdown, 0.1f);
    EXPECT_NEAR(constant->countdown, 0.05f, 1e-5f);
}

TEST(ConstantEmitter, FullPoolAddsTheIntervalsOneByOne)
{
    // The countdown after one long step at a full pool of 2 is what adding the interval after each
    // elapsed one gives in single precision; computed at once, rate 7 would lose a whole interval.
    struct Case
    {
        float rate;
        float dt;
    };
    const Case cases[] = {{10.0f, 0.95f}, {7.0f, 1.0f}, {60.0f, 0.95f}, {13.0f, 2.3f}};
    for (const Case& c : cases)
    {
        ParticleSystem system(2, -1000.0f);
        auto emitter = std::make_unique<EmitConstant>(system, c.rate);
        EmitConstant* constant = emitter.get();
        system.SetEmitter(std::move(emitter));
        system.Update(c.dt, 0.0f, 0.0f);
        EXPECT_EQ(system.AliveCount(), 2u);
        float interval = 1.0f / c.rate;
        float expected = interval - c.dt;
        while (expected < 0.0f)
            expected += interval;
        EXPECT_EQ(constant->countdown, expected) << "rate " << c.rate;
    }
}

TEST(ConstantEmitter, InfiniteRateEmitsAgainOnceThePoolHasRoom)
{
    ParticleSystem system(1, -1000.0f);
    system.SetEmitter(std::make_unique<EmitConstant>(system, std::numeric_limits<float>::infinity()));
    system.SetTerminator(std::make_unique<Graphics::Particles::Terminators::BasicTerminator>());
    system.Update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 1u);
    system.Update(0.1f, 0.0f, 0.0f);  // a full pool
    system.Update(20.0f, 0.0f, 0.0f); // the particle dies and leaves
    EXPECT_EQ(system.AliveCount(), 0u);
    system.Update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 1u);
}

TEST(OnceEmitter, TopsThePoolUpInStartOnly)
{
    struct Case
    {
        uint64_t capacity;
        uint32_t count;
        uint32_t alreadyAlive;
        uint32_t started;
    };
    const Case cases[] = {
        {100, 64, 0, 64},
        {50, 1000, 0, 50},        // above the capacity: up to the capacity
        {50, 0xFFFFFFFFu, 0, 50}, // -1 as unsigned
        {50, 50, 30, 20},         // tops up while 30 are alive
        {50, 20, 30, 0},          // nothing when already above the count
        {0, 10, 0, 0},            // an empty pool
    };
    for (const Case& c : cases)
    {
        ParticleSystem system(c.capacity, -1000.0f);
        system.SetEmitter(std::make_unique<EmitOnce>(system, c.alreadyAlive));
        system.Reset();
        ASSERT_EQ(system.AliveCount(), c.alreadyAlive);
        auto once = std::make_unique<EmitOnce>(system, c.count);
        EmitOnce* emitter = once.get();
        system.SetEmitter(std::move(once));
        EXPECT_EQ(emitter->Start(system), c.started) << c.capacity << "/" << c.count;
        EXPECT_EQ(emitter->NewCount(), c.started);
        EXPECT_EQ(emitter->Emit(system, 1.0f, 0.0f, 0.0f), 0u) << "steps emit nothing";
    }
}

TEST(OnceEmitter, ResetAddsTheBurstToTheParticlesAlreadyThere)
{
    ParticleSystem system(100, -1000.0f);
    system.SetEmitter(std::make_unique<EmitOnce>(system, 10));
    system.Reset();
    EXPECT_EQ(system.AliveCount(), 10u);
    system.SetEmitter(std::make_unique<EmitOnce>(system, 25));
    system.Reset();
    EXPECT_EQ(system.AliveCount(), 25u);
    system.Update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 25u);
}

TEST(PulseEmitter, PendingPulsesOverSteps)
{
    struct Case
    {
        uint64_t capacity;
        std::vector<int32_t> pulsesBeforeStep;
        std::vector<uint32_t> counts;
        int32_t pendingAfter;
    };
    const Case cases[] = {
        {100, {3, 0}, {3, 0}, 0},
        {2, {3}, {2}, 0},                            // the third pulse meets a full pool and is used up
        {100, {5, -2, 1, 1, 1}, {5, 0, 0, 0, 1}, 0}, // -2 absorbs the next two pulses
        {100, {-3}, {0}, -3},
        {10, {std::numeric_limits<int32_t>::max()}, {10}, 0}, // bounded by the pool, not the count
    };
    for (const Case& c : cases)
    {
        ParticleSystem system(c.capacity, -1000.0f);
        system.SetEmitter(std::make_unique<EmitPulse>(system));
        std::vector<uint32_t> counts;
        for (int32_t pulses : c.pulsesBeforeStep)
        {
            system.pendingPulses += pulses;
            uint32_t before = system.AliveCount();
            system.Update(0.016f, 0.0f, 0.0f);
            counts.push_back(system.AliveCount() - before);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(system.pendingPulses, c.pendingAfter);
    }
}

TEST(PulseEmitter, PulsesWaitWhileAnotherEmitterIsInPlace)
{
    ParticleSystem system(100, -1000.0f);
    system.SetEmitter(std::make_unique<EmitOnce>(system, 0));
    system.pendingPulses = 4;
    system.Update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 0u);
    system.SetEmitter(std::make_unique<EmitPulse>(system));
    system.Update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(system.AliveCount(), 4u);
}

TEST(EmitParticle, EmissionDefaultsFollowThePlacement)
{
    ParticleSystem system(4, -1000.0f);
    system.position = {3.0f, -2.0f};
    system.rotation = 0.5f;
    system.scale = 2.5f;
    auto emitter = std::make_unique<EmitPulse>(system);
    ASSERT_TRUE(emitter->EmitParticle(system));
    const auto& p = system.GetParticle(0);
    EXPECT_EQ(p.position, (vec2{3.0f, -2.0f}));
    EXPECT_EQ(p.velocity, (vec2{0.0f, 0.0f}));
    EXPECT_EQ(p.colour, (vec4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(p.baseAlpha, 1.0f);
    EXPECT_EQ(p.life, 10.0f);
    EXPECT_EQ(p.maxLife, 10.0f);
    EXPECT_EQ(p.rotation, 0.5f);
    EXPECT_EQ(p.size, 2.5f);
    EXPECT_EQ(p.baseSize, 2.5f) << "an untouched particle's base size is its size";
    EXPECT_EQ(emitter->NewCount(), 1u);
    EXPECT_EQ(emitter->NewParticle(0), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(emitter->EmitParticle(system));
    EXPECT_FALSE(emitter->EmitParticle(system)) << "a full pool";
    EXPECT_EQ(system.AliveCount(), 4u);
}

TEST(EmitterClone, SameSettingsEmptyList)
{
    ParticleSystem system(10, -1000.0f);
    EmitConstant constant(system, 4.0f);
    constant.countdown = 0.125f;
    constant.EmitParticle(system);
    std::unique_ptr<ParticleEmitter> copy = constant.Clone();
    auto* clone = dynamic_cast<EmitConstant*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->interval, 0.25f);
    EXPECT_EQ(clone->countdown, 0.125f) << "the clone takes the current countdown";
    EXPECT_EQ(clone->NewCount(), 0u);
    EXPECT_EQ(clone->Capacity(), 10u);
    EXPECT_NE(dynamic_cast<EmitOnce*>(EmitOnce(system, 3).Clone().get()), nullptr);
    EXPECT_EQ(dynamic_cast<EmitOnce&>(*EmitOnce(system, 3).Clone()).count, 3u);
    EXPECT_NE(dynamic_cast<EmitPulse*>(EmitPulse(system).Clone().get()), nullptr);
}
} // namespace
