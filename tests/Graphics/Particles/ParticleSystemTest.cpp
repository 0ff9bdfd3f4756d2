#include "Graphics/Particles/ParticleSystem.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Graphics::Particles::Particle;
using Graphics::Particles::ParticleSystem;
using namespace Graphics::Particles;

// Records the particles it sees in each step, by their life.
class Recorder : public Updaters::ParticleUpdater
{
public:
    // The vector is borrowed, not owned, so it has to exist for as long as the recorder is being
    // updated.
    explicit Recorder(std::vector<float>* seen) : lives(seen) {}
    void Update(ParticleSystem&, Particle& p, float, float, float) override { lives->push_back(p.life); }
    // The copy takes over the pointer, so a clone appends to the same vector as its source.
    std::unique_ptr<ParticleUpdater> Clone() const override { return std::make_unique<Recorder>(*this); }
    std::vector<float>* lives;
};

// A pool holding particles of the given lives, in order, set up by a Basic initializer per particle.
void Fill(ParticleSystem& system, const std::vector<float>& lives)
{
    // The particle is initialized right after its own emission and before the next one, so the
    // n-th life ends up on the n-th particle.
    for (float life : lives)
    {
        Emitters::EmitPulse emitter(system);
        emitter.EmitParticle(system);
        // The seventh argument carries the life; the second, used elsewhere in these tests, is the
        // upward velocity, and the sixth the alpha.
        Initializers::BasicInitializer(0, 0, 1, 1, 1, 1, life, 0, 1).Initialize(system, emitter, 0, 0);
    }
}

// Reads the living slots in pool order. The order matters to callers, because removal reshuffles
// the slots.
std::vector<float> Lives(const ParticleSystem& system)
{
    std::vector<float> lives;
    for (uint32_t i = 0; i < system.AliveCount(); ++i)
        lives.push_back(system.GetParticle(i).life);
    return lives;
}

TEST(ParticleSystem, FreshParticleIsAgedAndUpdatedInItsFirstStep)
{
    ParticleSystem system(10, 5.0f);
    system.SetEmitter(std::make_unique<Emitters::EmitPulse>(system));
    // One pending pulse makes the emitter release one particle during the next Update.
    system.pendingPulses = 1;
    system.AddInitializer(std::make_unique<Initializers::BasicInitializer>(0, 2, 1, 1, 1, 1, 10, 0, 1));
    system.AddUpdater(std::make_unique<Updaters::PositionUpdater>());
    system.Update(0.1f, 0.0f, 0.0f);
    ASSERT_EQ(system.AliveCount(), 1u);
    // Emission comes before ageing in the step: 10 - 0.1 = 9.9. A particle that was first aged in
    // the following step would still have 10 here.
    EXPECT_FLOAT_EQ(system.GetParticle(0).life, 9.9f);
    // The position updater ran in that step as well: velocity 2 times 0.1 s.
    EXPECT_FLOAT_EQ(system.GetParticle(0).position.y, 0.2f);
    EXPECT_FLOAT_EQ(system.timeLeft, 4.9f);
}

TEST(ParticleSystem, VelocityWithoutPositionUpdaterMovesNothing)
{
    ParticleSystem system(10, -1000.0f);
    system.SetEmitter(std::make_unique<Emitters::EmitOnce>(system, 3));
    system.AddInitializer(std::make_unique<Initializers::RandomVelocity>(0, 6, 1, 5));
    // Reset is what sets off the burst of this emitter, and the initializer gives the particles
    // their velocity then. It has to come after both have been set.
    system.Reset();
    system.Update(1.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < system.AliveCount(); ++i)
        EXPECT_EQ(system.GetParticle(i).position, (vec2{0.0f, 0.0f}));
}

// A dead particle is overwritten by the last living one, and the same slot is then processed
// again. With lives 1, 5, 7 and a step of 1, slot 0 ages to 0 and dies, 7 moves in and ages to 6,
// then slot 1 ages from 5 to 4. Moving on without repeating the slot would leave the 7 unaged for
// a step.
TEST(Terminators, RemovalSwapsInTheLastParticleAndProcessesItInTheSameStep)
{
    struct Case
    {
        const char* name;
        std::vector<float> lives; // before the step of 1 second
        // Lives in the order of the updater calls, already lowered by the step, with the dying
        // particles included.
        std::vector<float> seenByUpdater;
        // Lives in slot order after the step. A life of exactly 0 counts as dead for this
        // terminator.
        std::vector<float> left;
    };
    // A Basic terminator; the recording updater runs on dying particles too.
    const Case cases[] = {
        {"first dies, last takes its place", {1.0f, 5.0f, 7.0f}, {0.0f, 6.0f, 4.0f}, {6.0f, 4.0f}},
        {"two dying in a row", {0.5f, 1.0f, 3.0f, 9.0f}, {-0.5f, 8.0f, 0.0f, 2.0f}, {8.0f, 2.0f}},
        {"the last one dies", {4.0f, 0.25f}, {3.0f, -0.75f}, {3.0f}},
        {"all die", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {}},
        {"none die", {2.0f, 3.0f}, {1.0f, 2.0f}, {1.0f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem system(8, -1000.0f);
        Fill(system, c.lives);
        std::vector<float> seen;
        auto recorder = std::make_unique<Recorder>(&seen);
        // Without the flag the values at or below 0 would be missing from the record. It is set
        // before the move, which leaves the local pointer null.
        recorder->runWhileDying = true;
        system.AddUpdater(std::move(recorder));
        system.SetTerminator(std::make_unique<Terminators::BasicTerminator>());
        system.Update(1.0f, 0.0f, 0.0f);
        // Exact comparison works because these lives and their differences are all representable
        // in binary floating point.
        EXPECT_EQ(seen, c.seenByUpdater);
        EXPECT_EQ(Lives(system), c.left);
    }
}

TEST(Terminators, FadeOutAndScaleOutThresholds)
{
    struct Case
    {
        const char* name;
        // Owned by the case and moved into the system when the case runs, which is why neither the
        // array nor the loop variable is const.
        std::unique_ptr<Terminators::ParticleTerminator> terminator;
        std::vector<float> steps;
        // One count per entry in steps.
        std::vector<uint32_t> aliveAfter;
        float alphaAfterFirst;
        float sizeAfterFirst;
    };
    Case cases[4] = {
        {"fade out 0.5",
         std::make_unique<Terminators::FadeOut>(0.5f),
         {1.25f, 0.25f, 0.01f},
         {1, 1, 0},
         0.25f,
         1.0f},
        {"fade out 0 is 0.0001",
         std::make_unique<Terminators::FadeOut>(0.0f),
         {1.0f, 0.00005f, 0.0001f},
         {1, 1, 0},
         0.5f,
         1.0f},
        {"scale out 0.5",
         std::make_unique<Terminators::ScaleOut>(0.5f),
         {1.25f, 0.25f, 0.01f},
         {1, 1, 0},
         0.5f,
         0.5f},
        {"scale out 0", std::make_unique<Terminators::ScaleOut>(0.0f), {1.0f, 0.001f}, {1, 0}, 0.5f, 1.0f},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem system(2, -1000.0f);
        Emitters::EmitPulse emitter(system);
        emitter.EmitParticle(system);
        // Alpha starts at 0.5 and size at 1, so a terminator that changed the wrong one of the two
        // would show.
        Initializers::BasicInitializer(0, 0, 1, 1, 1, 0.5f, 1.0f, 0, 1).Initialize(system, emitter, 0, 0);
        system.SetTerminator(std::move(c.terminator));
        std::vector<uint32_t> alive;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            system.Update(c.steps[i], 0.0f, 0.0f);
            alive.push_back(system.AliveCount());
            // Values are read only after the first step, because the particle is still alive then
            // in all four cases and slot 0 may be empty later.
            if (i == 0)
            {
                EXPECT_FLOAT_EQ(system.GetParticle(0).colour.w, c.alphaAfterFirst);
                EXPECT_FLOAT_EQ(system.GetParticle(0).size, c.sizeAfterFirst);
            }
        }
        EXPECT_EQ(alive, c.aliveAfter);
    }
}

TEST(Terminators, DyingUpdatersOnlyWithTheirFlagAndNoTerminatorKeepsTheDead)
{
    ParticleSystem system(4, -1000.0f);
    Fill(system, {0.5f});
    auto move = std::make_unique<Updaters::PositionUpdater>();
    auto flagged = std::make_unique<Updaters::ForceUpdater>(1.0f, 0.0f);
    // The position updater is left without the flag, so velocity and position show separately
    // which of the two ran.
    flagged->runWhileDying = true;
    system.AddUpdater(std::move(move));
    system.AddUpdater(std::move(flagged));
    system.GetParticle(0).velocity = {0.0f, 1.0f};

    // No terminator: the dead particle stays, keeps its values and is left alone.
    system.Update(1.0f, 0.0f, 0.0f);
    system.Update(1.0f, 0.0f, 0.0f);
    ASSERT_EQ(system.AliveCount(), 1u);
    EXPECT_EQ(system.GetParticle(0).velocity, (vec2{0.0f, 1.0f}));
    EXPECT_EQ(system.GetParticle(0).position, (vec2{0.0f, 0.0f}));
    // Life still counts down while the particle is otherwise untouched: 0.5 - 1 - 1 = -1.5. Even
    // the flagged updater did not run, as the unchanged velocity shows.
    EXPECT_FLOAT_EQ(system.GetParticle(0).life, -1.5f);

    // With a terminator that keeps it a while, only the flagged updater goes on.
    system.SetTerminator(std::make_unique<Terminators::FadeOut>(10.0f));
    // Life drops to -2.5, well within the 10 s of the fade. The force adds 1 to the x velocity,
    // while the position stays put although the velocity is not zero.
    system.Update(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(system.GetParticle(0).velocity, (vec2{1.0f, 1.0f}));
    EXPECT_EQ(system.GetParticle(0).position, (vec2{0.0f, 0.0f}));
}

// A system with a bit of everything.
ParticleSystem Configured()
{
    // The settings get values that differ from one another, so a field that is lost or mixed up in
    // a copy shows in ExpectSameSettings.
    ParticleSystem system(16, 3.0f);
    system.SetEmitter(std::make_unique<Emitters::EmitConstant>(system, 5.0f));
    system.AddInitializer(std::make_unique<Initializers::RandomScale>(1, 2));
    system.AddInitializer(std::make_unique<Initializers::SquareOffset>(0, 0, 1, 1));
    system.AddUpdater(std::make_unique<Updaters::DragUpdater>(0.5f));
    system.AddUpdater(std::make_unique<Updaters::PositionUpdater>());
    system.SetTerminator(std::make_unique<Terminators::ScaleOut>(2.0f));
    system.position = {1, 2};
    system.scale = 1.5f;
    system.rotation = 0.25f;
    system.blendMode = Graphics::Particles::Subtractive;
    system.pendingPulses = 7;
    system.texture = std::make_shared<Graphics::Bitmap>();
    Fill(system, {1.0f, 2.0f, 3.0f});
    // The result is built in place or moved out, so the emitter, created with the local system,
    // has to go on working with whatever object the caller receives.
    return system;
}

// The first argument is the expected system, the second the one under test. The dynamic casts
// check the concrete type and the order of the plug-ins together.
void ExpectSameSettings(const ParticleSystem& a, const ParticleSystem& b)
{
    EXPECT_EQ(b.MaxParticles(), a.MaxParticles());
    EXPECT_EQ(Lives(b), Lives(a));
    EXPECT_EQ(b.timeLeft, a.timeLeft);
    EXPECT_EQ(b.position, a.position);
    EXPECT_EQ(b.scale, a.scale);
    EXPECT_EQ(b.rotation, a.rotation);
    EXPECT_EQ(b.blendMode, a.blendMode);
    EXPECT_EQ(b.pendingPulses, a.pendingPulses);
    // Pointers are compared here: a copy shares the bitmap, whereas emitter and updaters are
    // cloned.
    EXPECT_EQ(b.texture, a.texture);
    // The size checks are assertions because the lines below index both lists; on failure they
    // leave this helper only, not the calling test.
    ASSERT_EQ(b.GetUpdaters().size(), 2u);
    ASSERT_EQ(b.GetInitializers().size(), 2u);
    EXPECT_NE(dynamic_cast<Updaters::DragUpdater*>(b.GetUpdaters()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Updaters::PositionUpdater*>(b.GetUpdaters()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<Initializers::RandomScale*>(b.GetInitializers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Initializers::SquareOffset*>(b.GetInitializers()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<Emitters::EmitConstant*>(b.GetEmitter()), nullptr);
    EXPECT_NE(dynamic_cast<Terminators::ScaleOut*>(b.GetTerminator()), nullptr);
}

// A NaN life never runs out and fails every terminator's test: such particles leave in their first
// step, with a terminator or without one, and the others are processed as usual.
TEST(ParticleSystem, ParticlesWithANaNLifeLeaveAtOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::unique_ptr<Terminators::ParticleTerminator> terminator;
    };
    Case cases[] = {
        {"no terminator", nullptr},
        {"basic", std::make_unique<Terminators::BasicTerminator>()},
        {"fade out", std::make_unique<Terminators::FadeOut>(0.5f)},
        {"scale out", std::make_unique<Terminators::ScaleOut>(0.5f)},
    };
    for (Case& c : cases)
    {
        ParticleSystem system(8, -1000.0f);
        std::vector<float> seen;
        system.AddUpdater(std::make_unique<Recorder>(&seen));
        if (c.terminator != nullptr)
            system.SetTerminator(std::move(c.terminator));
        Fill(system, {1.0f, nan, 2.0f, nan});
        system.Update(0.25f, 0.0f, 0.0f);
        EXPECT_EQ(Lives(system), (std::vector<float>{0.75f, 1.75f})) << c.name;
        EXPECT_EQ(seen, (std::vector<float>{0.75f, 1.75f})) << c.name << ": updaters never see them";
    }
}

TEST(ParticleSystem, CopyClonesEveryPlugInAndTheLivingParticles)
{
    ParticleSystem original = Configured();
    ParticleSystem copy(original);
    ExpectSameSettings(original, copy);
    EXPECT_NE(copy.GetEmitter(), original.GetEmitter());
    EXPECT_NE(copy.GetUpdaters()[0].get(), original.GetUpdaters()[0].get());

    ParticleSystem assigned(1, 0.0f);
    assigned = original;
    ExpectSameSettings(original, assigned);
    ParticleSystem& same = assigned;
    assigned = same;
    ExpectSameSettings(original, assigned);

    // Both go on in step.
    copy.Update(0.5f, 0, 0);
    original.Update(0.5f, 0, 0);
    EXPECT_EQ(Lives(copy), Lives(original));
}

TEST(ParticleSystem, MoveHandsThePoolOverWithoutCopying)
{
    ParticleSystem original = Configured();
    // The address of the first particle stands for the pool: if it is unchanged after a move, no
    // particle was copied.
    const Particle* pool = &original.GetParticle(0);
    Emitters::ParticleEmitter* emitter = original.GetEmitter();
    // Taken before the move, since the original is empty afterwards and could no longer serve as
    // the reference.
    ParticleSystem expected(original);

    ParticleSystem moved(std::move(original));
    EXPECT_EQ(&moved.GetParticle(0), pool) << "the same pool";
    EXPECT_EQ(moved.GetEmitter(), emitter) << "the same plug-ins";
    ExpectSameSettings(expected, moved);
    EXPECT_EQ(original.MaxParticles(), 0u);
    EXPECT_EQ(original.AliveCount(), 0u);
    original.Update(1.0f, 0, 0); // an emptied system stays usable

    // The target owns a pool of its own, which the move assignment has to replace.
    ParticleSystem target(4, 0.0f);
    target = std::move(moved);
    EXPECT_EQ(&target.GetParticle(0), pool);
    ExpectSameSettings(expected, target);

    // Stores exchange records by moves; the emitter keeps working on the moved pool.
    std::swap(target, original);
    EXPECT_EQ(&original.GetParticle(0), pool);
    original.Update(1.0f, 0, 0);
    expected.Update(1.0f, 0, 0);
    EXPECT_EQ(Lives(original), Lives(expected));
}

TEST(ParticleSystem, ResetKeepsParticlesAndTimeAndRunsTheBurstThroughTheInitializers)
{
    ParticleSystem system(10, 2.0f);
    Fill(system, {1.0f});
    system.SetEmitter(std::make_unique<Emitters::EmitOnce>(system, 4));
    system.AddInitializer(std::make_unique<Initializers::BasicInitializer>(0, 0, 1, 1, 1, 1, 3, 0, 1));
    system.Reset();
    // The old particle keeps slot 0 and its life of 1. With one alive and an emitter built with 4,
    // the burst adds three, and their life of 3 shows that the initializer ran on them.
    EXPECT_EQ(Lives(system), (std::vector<float>{1.0f, 3.0f, 3.0f, 3.0f}));
    // Reset does not wind the clock back, nor does it use any of it up.
    EXPECT_EQ(system.timeLeft, 2.0f);
    ParticleSystem bare(3, 1.0f);
    bare.Reset(); // no emitter: nothing happens
    bare.Update(0.5f, 0, 0);
    EXPECT_EQ(bare.AliveCount(), 0u);
}
} // namespace
