/*
 * Runs Lua code against the Particle script type and then inspects the ParticleSystem inside the
 * component from C++. Scripts reach the component through the global `pc` or through fixture files
 * run for one frame, and the tests read back plug-ins, frames, blend mode and pulses. The plug-ins
 * are seen through base class pointers, so `As` recovers their concrete class before a field is
 * compared. The later tests cover lifetime: references that outlive their component or space,
 * records that move inside the store, and components configured by a level file. Component
 * pointers are looked up again after anything that may move or sweep the store.
 */
#include "Components/Graphics/ParticleComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Components::Graphics::ParticleComponent;
using TestSupport::LogCapture;
using namespace Graphics::Particles;

// The path starts from the source directory macro, so it does not depend on the working directory,
// which some of these tests change.
std::string FixtureData()
{
    return std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Particles/Data";
}

// Gives null when the plug-in is of another class or is itself null, because `dynamic_cast` passes
// null through. One ASSERT_NE therefore covers both cases. `T` is named by the caller and `P` is
// deduced.
template <class T, class P> const T* As(const P* plugIn)
{
    return dynamic_cast<const T*>(plugIn);
}
// This overload takes the elements of the initializer and updater lists, which hold their plug-ins
// by `unique_ptr`. The result is borrowed: it dies with the plug-in, so it must not be kept across
// a call that replaces or removes it.
template <class T, class P> const T* As(const std::unique_ptr<P>& plugIn)
{
    return dynamic_cast<const T*>(plugIn.get());
}

// The "Particle" type as the graphics system registers it, with real scripts and levels.
class ParticleScript : public ScriptTypesTests::ScriptTypesWorld
{
protected:
    ParticleScript() { game.graphics.RegisterLua(game.lua); }

    // Looks the component up by handle each time. Adding Particle components can move the records
    // of the store, so a pointer from an earlier call must not be used after that.
    ParticleComponent* Particle(const GameObjectHandle& object)
    {
        return object.space->GetStore<ParticleComponent>().Get(
            object.Get().GetComponent(Components::Particle));
    }

    // An object with a Transform and a Particle, published as the global `pc`.
    GameObjectHandle Published(Space& space, const std::string& name = "Emitter")
    {
        GameObjectHandle object = Object(space, name);
        object.Get().AddComponent(Components::Particle);
        Lua::PushComponent(L, &space, Components::Particle, object.Get().GetComponent(Components::Particle));
        // Each call overwrites `pc`, so scripts reach the object published last. An earlier object
        // can still be inspected through its returned handle.
        lua_setglobal(L, "pc");
        return object;
    }

    // A fixture script run for one frame by a new object without a Transform.
    GameObjectHandle RunParticleScript(const std::string& file, const std::string& name)
    {
        GameObjectHandle object = AddScriptObject(root(), name);
        EXPECT_TRUE(Script(object)->SetScriptFile(L, (FixtureData() + "/Scripts/" + file).c_str()));
        // Setting the file does not give the records yet; they are read after this frame has run
        // the script. The missing Transform matters to the caller that checks the warning for it.
        Frame(1.0 / 60.0);
        return object;
    }
};

TEST_F(ParticleScript, RegisteredWithTheMethodsAndNoGetters)
{
    luaL_getmetatable(L, "Particle");
    ASSERT_TRUE(lua_istable(L, -1));
    for (const char* name :
         {"SetEmitter", "SetInitializer", "SetOffset", "AddUpdater", "SetUpdater", "SetUpdater0",
          "SetUpdater5", "SetUpdater9", "SetTerminator", "SetBlendMode", "SetFrames", "Pulse"})
    {
        // The metatable must be on top of the stack at the start of each turn, since index -1
        // refers to it. That is why every looked up field is popped at once.
        lua_getfield(L, -1, name);
        EXPECT_TRUE(lua_iscfunction(L, -1)) << name;
        lua_pop(L, 1);
    }
    // The numbered setters end at one digit: SetUpdater9 exists and SetUpdater10 does not.
    // Particle also has no GetAllMembers, which the Sprite type does have.
    for (const char* absent : {"GetAllMembers", "SetUpdater10", "GetEmitter"})
    {
        lua_getfield(L, -1, absent);
        EXPECT_TRUE(lua_isnil(L, -1)) << absent;
        lua_pop(L, 1);
    }
    // With `__index` on top, -1 is that field and -2 the metatable. Being equal, they make a
    // lookup on a reference find the methods in the metatable itself. The last pop removes both
    // values.
    lua_getfield(L, -1, "__index");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
}

TEST_F(ParticleScript, EveryKindNameIsAcceptedAndBuildsItsClass)
{
    LogCapture log;
    GameObjectHandle object = RunParticleScript("AllKinds.lua", "Kinds");
    ASSERT_EQ(TakeRecords(), (std::vector<std::string>{"configured"}));
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, ""), 0u);
    // The object had no Transform: the component added one and warned with the name.
    EXPECT_EQ(log.Count("Components", Debug::Level::Warning, "Transform not in this object: Kinds"), 1u);
    EXPECT_TRUE(object.Get().HasComponent(Components::Transform));

    ParticleComponent* component = Particle(object);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->transform, object.Get().GetTransform());
    ParticleSystem& system = component->system;

    const auto* once = As<Emitters::EmitOnce>(system.GetEmitter());
    ASSERT_NE(once, nullptr) << "the last SetEmitter wins";
    EXPECT_EQ(once->count, 12u);

    // Offsets share one list with the initializers and keep their place in it: five initializers
    // at 0 to 4 and two offsets at 5 and 6 make seven entries.
    const auto& initializers = system.GetInitializers();
    ASSERT_EQ(initializers.size(), 7u);
    const auto* velocity = As<Initializers::RandomVelocity>(initializers[0]);
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->maximumSpeed, 3.0f);
    const auto* scale = As<Initializers::RandomScale>(initializers[1]);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->maximumSize, 1.5f);
    const auto* random = As<Initializers::RandomInitializer>(initializers[2]);
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->minimum.speed, 1.0f);
    EXPECT_EQ(random->minimum.size, 0.5f);
    EXPECT_EQ(random->maximum.angle, 3.0f);
    EXPECT_EQ(random->maximum.size, 2.0f);
    const auto* basic = As<Initializers::BasicInitializer>(initializers[3]);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->velocityY, 2.0f);
    EXPECT_EQ(basic->red, 1.0f);
    EXPECT_EQ(basic->life, 10.0f);
    EXPECT_EQ(basic->rotation, 0.0f);
    EXPECT_EQ(basic->size, 1.0f);
    // A nil in the middle does not shift the arguments after it: red is 0.5, green falls back to 1
    // and blue still gets its own 0.25.
    const auto* partial = As<Initializers::BasicInitializer>(initializers[4]);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->red, 0.5f);
    EXPECT_EQ(partial->green, 1.0f) << "nil takes the default";
    EXPECT_EQ(partial->blue, 0.25f);
    EXPECT_EQ(partial->alpha, 1.0f);
    EXPECT_EQ(partial->life, 3.0f);
    const auto* square = As<Initializers::SquareOffset>(initializers[5]);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->maximumY, 2.0f);
    const auto* circle = As<Initializers::CircleOffset>(initializers[6]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->maximumAngle, 3.0f);
    EXPECT_EQ(circle->maximumRadius, 2.0f);

    const auto& updaters = system.GetUpdaters();
    ASSERT_EQ(updaters.size(), 7u);
    EXPECT_EQ(As<Updaters::DragUpdater>(updaters[0])->drag, 0.5f);
    EXPECT_NE(As<Updaters::PositionUpdater>(updaters[1]), nullptr);
    EXPECT_EQ(As<Updaters::VortexUpdater>(updaters[2])->strength, 3.0f);
    EXPECT_EQ(As<Updaters::FadeInUpdater>(updaters[3])->duration, 0.25f);
    EXPECT_EQ(As<Updaters::ScaleInUpdater>(updaters[4])->duration, 0.75f);
    EXPECT_EQ(As<Updaters::LinearScaleUpdater>(updaters[5])->rate, 2.0f);
    EXPECT_EQ(As<Updaters::ForceUpdater>(updaters[6])->forceY, -9.8f);
    for (const auto& updater : updaters)
        EXPECT_TRUE(updater->runWhileDying);

    // A fade of 0 is stored as 0.0001, so the duration stays above zero for whatever works with it
    // later.
    const auto* fade = As<Terminators::FadeOut>(system.GetTerminator());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration, 0.0001f) << "a fade of 0";
    EXPECT_EQ(system.blendMode, Additive);
    EXPECT_EQ(system.pendingPulses, 2);
}

// The kind names are case sensitive, as "once" and "position" are refused. The number 12 is
// reported as its text, and "%s%d%n" comes back unchanged, so a name must not be used as a format
// string. The records are compared whole, including the messages that have no space after the
// colon.
TEST_F(ParticleScript, UnrecognisedKindsRaiseTheirMethodsErrors)
{
    RunParticleScript("NotFound.lua", "Unknown");
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{
                                 "Emitter type: Burst not found",
                                 "Emitter type: once not found",
                                 "Initializer type: Velocity not found",
                                 "Offset type:Ring not found",
                                 "Updater type: Gravity not found",
                                 "Updater type: position not found",
                                 "Terminator type: Fade not found",
                                 "BlendMode:Multiply not found",
                                 "Emitter type: %s%d%n not found",
                                 "BlendMode:12 not found",
                             }));
}

TEST_F(ParticleScript, FailedCallsLeaveTheComponentUnchanged)
{
    // In a colon call Lua leaves the object out of the argument count, so the kind is #1 and its
    // first value #2. For 'Random' with 1, 2, 3 the missing fourth number is therefore #5. The
    // last case calls with a dot and passes the table itself as the object, which makes the object
    // #1.
    GameObjectHandle object = Published(root());
    ExpectCases({
        {"pc:SetEmitter('Constant')",
         "error: bad argument #2 to 'SetEmitter' (number expected, got no value)"},
        {"pc:SetEmitter('Once', 2.5)", "error: number has no integer representation"},
        {"pc:SetEmitter({})", "error: bad argument #1 to 'SetEmitter' (string expected, got table)"},
        {"pc:SetInitializer('Random', 1, 2, 3)",
         "error: bad argument #5 to 'SetInitializer' (number expected"},
        {"pc:SetInitializer('Basic', 1)", "error: number expected, got no value"},
        {"pc:SetInitializer('Basic', 1, 2, 'red')",
         "error: bad argument #4 to 'SetInitializer' (number expected"},
        {"pc:SetOffset('Circle', 0, 1, 2)", "error: number expected"},
        {"pc:AddUpdater('Vortex', 1, 2)", "error: bad argument #4 to 'AddUpdater' (number expected"},
        {"pc:SetTerminator('FadeOut')", "error: number expected"},
        {"pc:SetBlendMode()", "error: string expected, got no value"},
        {"pc:Pulse(1.5)", "error: number has no integer representation"},
        {"pc:Pulse('many')", "error: number expected"},
        {"pc:SetFrames(5, {})", "error: bad argument #2 to 'SetFrames' (string expected, got table)"},
        {"pc.SetEmitter(Graphics, 'Pulse')",
         "error: bad argument #1 to 'SetEmitter' (Particle expected, got table)"},
    });
    // These are the values of a new component: a Once emitter with count 0, empty lists, no
    // terminator, Normal blending and no pulses. A setter that changed the system before reading
    // all its arguments would show here, for example as a count of 2 from the refused 2.5.
    ParticleSystem& system = Particle(object)->system;
    EXPECT_NE(As<Emitters::EmitOnce>(system.GetEmitter()), nullptr);
    EXPECT_EQ(As<Emitters::EmitOnce>(system.GetEmitter())->count, 0u);
    EXPECT_TRUE(system.GetInitializers().empty());
    EXPECT_TRUE(system.GetUpdaters().empty());
    EXPECT_EQ(system.GetTerminator(), nullptr);
    EXPECT_EQ(system.blendMode, Normal);
    EXPECT_EQ(system.pendingPulses, 0);
    // The failed SetFrames kept the frame of its first path (a number in its string form).
    EXPECT_EQ(Particle(object)->frames.Count(), 1u);
}

// Several of these calls have more than one bad argument, and the leftmost must be named: with nil
// and 'big' the error is about #2. C++ does not fix the order in which the arguments of a call are
// evaluated, so reading the Lua values inside a constructor's argument list would not guarantee
// this. A numbered setter also reports its own name, as SetUpdater4 does.
TEST_F(ParticleScript, TheFirstBadArgumentIsTheOneReported)
{
    Published(root());
    ExpectCases({
        {"pc:SetInitializer('RandomVelocity')",
         "error: bad argument #2 to 'SetInitializer' (number expected, got no value)"},
        {"pc:SetInitializer('RandomScale', nil, 'big')",
         "error: bad argument #2 to 'SetInitializer' (number expected, got nil)"},
        {"pc:SetInitializer('Basic', 'a', 'b', 'c')",
         "error: bad argument #2 to 'SetInitializer' (number expected, got string)"},
        {"pc:SetOffset('Square', 0, {}, 1)",
         "error: bad argument #3 to 'SetOffset' (number expected, got table)"},
        {"pc:SetOffset('Circle')", "error: bad argument #2 to 'SetOffset' (number expected, got no value)"},
        {"pc:AddUpdater('Vortex')", "error: bad argument #2 to 'AddUpdater' (number expected, got no value)"},
        {"pc:SetUpdater4('Force', nil, nil)",
         "error: bad argument #2 to 'SetUpdater4' (number expected, got nil)"},
    });
}

TEST_F(ParticleScript, PulsesAndOnceCountsAtTheirLimits)
{
    GameObjectHandle object = Published(root());
    ExpectCases({
        {"pc:Pulse(2147483647) pc:Pulse(10)", ""},
        {"pc:Pulse(-5)", ""},
    });
    // 2147483647 plus 10 stays at 2147483647, and the -5 then gives 2147483642. Wrapping would
    // have made the sum negative.
    EXPECT_EQ(Particle(object)->system.pendingPulses, 2147483647 - 5) << "saturated, not wrapped";
    // From 2147483642 the first call gives -5. The second would give -2147483652, which is below
    // the int range, so the total stops at -2147483648 and the third call leaves it there. The
    // expected value is written as a subtraction because 2147483648 does not fit an int literal.
    ExpectCases({{"pc:Pulse(-2147483647) pc:Pulse(-2147483647) pc:Pulse(-9000000000)", ""}});
    EXPECT_EQ(Particle(object)->system.pendingPulses, -2147483647 - 1);
    ExpectCases({{"pc:SetEmitter('Once', -1)", ""}});
    EXPECT_EQ(As<Emitters::EmitOnce>(Particle(object)->system.GetEmitter())->count, 100000u)
        << "-1 is the whole capacity";
    // The sum is 4294967303, whose low 32 bits are 7. Read as 32 unsigned bits, the -1 above is
    // 4294967295, far more than the 100000 that is stored. The emitter is fetched again after each
    // call because SetEmitter replaces it.
    ExpectCases({{"pc:SetEmitter('Once', 4294967296 + 7)", ""}});
    EXPECT_EQ(As<Emitters::EmitOnce>(Particle(object)->system.GetEmitter())->count, 7u) << "taken as 32 bits";
}

// A Constant emitter given a rate of 0 or below by a script never emits, however long the steps.
TEST_F(ParticleScript, ConstantRatesAtOrBelowZeroNeverEmit)
{
    GameObjectHandle object = Published(root());
    // -1e39 is beyond the range of a float, and 0 / 0 is NaN. A test such as `rate <= 0` is false
    // for NaN, so a check has to be written to refuse it too, for instance as `!(rate > 0)`.
    for (const char* rate : {"0", "-0.0", "-1", "-math.huge", "-1e39", "0 / 0"})
    {
        ASSERT_EQ(Eval(std::string("pc:SetEmitter('Constant', ") + rate + ")"), "") << rate;
        ParticleSystem& system = Particle(object)->system;
        // The same system is used for every rate without a reset, so a particle emitted by one
        // rate would still be counted for the next if it lived on.
        for (float dt : {1.0f, 1000.0f})
            system.Update(dt, 0.0f, 0.0f);
        EXPECT_EQ(system.AliveCount(), 0u) << rate;
    }
}

TEST_F(ParticleScript, FramesTextureTheParticlesWithTheFirstFrame)
{
    TestSupport::TempDirectory folder;
    // The working directory is an empty folder, so none of the images exist. Locals are destroyed
    // in reverse order, which restores the old directory before the folder is removed.
    TestSupport::ScopedWorkingDirectory cwd(folder.Path());
    LogCapture log;
    GameObjectHandle object = Published(root());
    ExpectCases({{"pc:SetFrames('Missing/a.png', 'Missing/b.png') pc:SetFrames('Missing/c.png')", ""}});
    ParticleComponent* component = Particle(object);
    // The second call appends: 2 frames and then 1 make 3, with one rectangle for each. The
    // texture stays that of frame 0, which is a fallback bitmap and not null even though its file
    // is missing.
    ASSERT_EQ(component->frames.Count(), 3u);
    EXPECT_EQ(component->frames.uvs.size(), 3u);
    EXPECT_EQ(component->system.texture, component->frames.bitmaps[0]) << "the first frame of the first call";
    EXPECT_NE(component->system.texture, nullptr);
    EXPECT_TRUE(log.Contains("AssetManager", Debug::Level::Error, "Missing/a.png") ||
                log.Contains("AssetManager", Debug::Level::Warning, "Missing/a.png"));
}

TEST_F(ParticleScript, StaleReferences)
{
    GameObjectHandle object = Published(root());
    // Removal only marks the component, and the frame below sweeps it. From then on the error
    // speaks of a null component, while a destroyed space, tested further down, gives the "has no
    // space" error instead.
    object.Get().RemoveComponent(Components::Particle);
    EXPECT_EQ(Eval("pc:SetBlendMode('Additive')"), "") << "a removed component answers until the sweep";
    Frame(1.0 / 60.0);
    ExpectCases({{"pc:SetBlendMode('Additive')", "error: Particle component is null"},
                 {"pc:Pulse(1)", "error: Particle component is null"}});

    Space* level = root().CreateChildSpace();
    Published(*level, "Elsewhere");
    level->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    ExpectCases({{"pc:SetEmitter('Pulse')", "error: Particle handle has no space"},
                 {"pc:SetFrames()", "error: Particle handle has no space"}});
}

TEST_F(ParticleScript, StoreMovesHandThePoolsOver)
{
    GameObjectHandle first = Object(root(), "First");
    first.Get().AddComponent(Components::Particle);
    ParticleComponent* component = Particle(first);
    component->system.SetEmitter(std::make_unique<Emitters::EmitOnce>(component->system, 5));
    // A step of zero time is enough for the emitter to burst, and it ages nothing, so the five
    // particles are still alive at the end of the moves.
    component->Update(0.0f, 0.0f, 0.0f);
    // Both addresses lie outside the component record, so they must survive its moves: a move has
    // to hand over the pool and the emitter, not copy or rebuild them. `component` itself may be
    // stale after the loop below and is looked up again before its next use.
    const Graphics::Particles::Particle* pool = &component->system.GetParticle(0);
    const Emitters::ParticleEmitter* emitter = component->system.GetEmitter();

    // Growing the store moves every record; marking and sweeping moves the last into the hole.
    std::vector<GameObjectHandle> others;
    for (int i = 0; i < 40; ++i)
    {
        others.push_back(Object(root(), "Other"));
        others.back().Get().AddComponent(Components::Particle);
    }
    EXPECT_EQ(&Particle(first)->system.GetParticle(0), pool);
    EXPECT_EQ(Particle(first)->system.GetEmitter(), emitter);
    others.front().Get().RemoveComponent(Components::Particle);
    // The Transform goes in the same sweep, which prepares the last check of this test: the
    // component must step without one.
    first.Get().RemoveComponent(Components::Transform);
    root().DeleteDestroyedObjects(game);
    component = Particle(first);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(&component->system.GetParticle(0), pool);
    EXPECT_EQ(component->system.AliveCount(), 5u);
    EXPECT_EQ(component->system.MaxParticles(), ParticleComponent::kCapacity);
    // The emitter's list names pool indices, so a moved system still initializes what it emits.
    component->system.SetEmitter(std::make_unique<Emitters::EmitOnce>(component->system, 8));
    component->system.AddInitializer(
        std::make_unique<Initializers::BasicInitializer>(0, 0, 1, 1, 1, 1, 2, 0, 1));
    // Reset makes the new emitter burst at once. Particle 7 lies beyond the first five, so its
    // life of 2 comes from this burst, through the initializer added after the moves.
    component->system.Reset();
    EXPECT_EQ(component->system.GetParticle(7).life, 2.0f);
    // Its Transform went: the component steps at its last placement.
    component->Update(0.5f, 0.0f, 0.0f);
    // Life counts down with the step: 2.0 less 0.5 is 1.5.
    EXPECT_EQ(component->system.GetParticle(7).life, 1.5f);
}

TEST_F(ParticleScript, LevelFilesConfigureByKey)
{
    TestSupport::ScopedWorkingDirectory cwd(FixtureData());
    root().levelPath = "Levels/Particles.lvl";
    ASSERT_TRUE(root().LoadLevel(game));
    ParticleComponent* sparks = nullptr;
    ParticleComponent* quiet = nullptr;
    // The level holds two particle objects, and any name other than "Sparks" ends up in `quiet`.
    // Neither the order in the store nor the order in the file matters.
    for (ParticleComponent& component : root().GetStore<ParticleComponent>())
    {
        const std::string& name = component.owner.Get().name;
        (name == "Sparks" ? sparks : quiet) = &component;
    }
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(quiet, nullptr);
    ParticleSystem& system = sparks->system;
    EXPECT_EQ(As<Emitters::EmitOnce>(system.GetEmitter())->count, 64u);
    // A table holds its keys in no order, so the plug-ins are counted by class.
    auto count = [](const auto& plugIns, auto* typed)
    {
        int n = 0;
        for (const auto& plugIn : plugIns)
            n += dynamic_cast<decltype(typed)>(plugIn.get()) != nullptr ? 1 : 0;
        return n;
    };
    ASSERT_EQ(system.GetInitializers().size(), 2u);
    EXPECT_EQ(count(system.GetInitializers(), static_cast<const Initializers::BasicInitializer*>(nullptr)),
              1);
    EXPECT_EQ(count(system.GetInitializers(), static_cast<const Initializers::CircleOffset*>(nullptr)), 1);
    ASSERT_EQ(system.GetUpdaters().size(), 4u) << "Updater, Updater0, Updater3 and Updater9 each append one";
    EXPECT_EQ(count(system.GetUpdaters(), static_cast<const Updaters::PositionUpdater*>(nullptr)), 1);
    EXPECT_EQ(count(system.GetUpdaters(), static_cast<const Updaters::DragUpdater*>(nullptr)), 1);
    EXPECT_EQ(count(system.GetUpdaters(), static_cast<const Updaters::ForceUpdater*>(nullptr)), 1);
    EXPECT_EQ(count(system.GetUpdaters(), static_cast<const Updaters::FadeInUpdater*>(nullptr)), 1);
    EXPECT_NE(As<Terminators::FadeOut>(system.GetTerminator()), nullptr);
    EXPECT_EQ(system.blendMode, Additive);
    EXPECT_EQ(quiet->system.GetUpdaters().size(), 0u);

    // The first update takes the placement and bursts: scale is half the sum of the Transform's scale.
    sparks->Update(0.0f, 0.0f, 0.0f);
    // A scale of 3 means that the scales of the Transform add up to 6.
    EXPECT_EQ(system.scale, 3.0f);
    EXPECT_EQ(system.position, (vec2{3.0f, 2.0f}));
    EXPECT_EQ(system.AliveCount(), 64u);
    // Half a second passes and still nothing appears, since a new component has a Once emitter
    // with count 0.
    quiet->Update(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(quiet->system.AliveCount(), 0u) << "a new component emits nothing";
}
} // namespace
