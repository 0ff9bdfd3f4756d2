// The "Graphics" script table in a world without drawing: arguments, defaults and the state it changes.
#include "Graphics/GraphicsSystem.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace Graphics::Particles;

// Runs scripts against the game's own graphics system and checks the state they leave; no test
// here calls Initialize. Eval gives the returned values as text joined by commas, an empty string
// when nothing is returned, and text starting with "error:" when the script fails. ExpectCases
// takes pairs of script and expected result; some error rows give the whole message, others only
// its reason.
class GraphicsTable : public ScriptTypesTests::ScriptTypesWorld
{
protected:
    Graphics::GraphicsSystem& graphics() { return game.graphics; }
};

TEST_F(GraphicsTable, HoldsTheNineFunctions)
{
    // pairs visits every key, so the two spellings of the clear colour function count separately,
    // and rawequal shows that they do not share one function value.
    ExpectCases({
        {"local n = 0 for k, v in pairs(Graphics) do n = n + 1 assert(type(v) == 'function', k) end return n",
         "9"},
        {"return rawequal(Graphics.SetClearColour, Graphics.SetClearColor)", "false"},
        {"return type(Graphics.SpawnParticles), type(Graphics.ScreenToWorld), type(Graphics.DebugDrawText)",
         "function,function,function"},
    });
}

TEST_F(GraphicsTable, SpawnParticlesDefaults)
{
    ASSERT_EQ(Eval("Graphics:SpawnParticles(1, 2)"), "");
    ASSERT_EQ(graphics().oneShotEffects.size(), 1u);
    const ParticleSystem& effect = *graphics().oneShotEffects[0];
    EXPECT_EQ(effect.MaxParticles(), 128u);
    EXPECT_EQ(effect.AliveCount(), 128u) << "the burst exists from the call";
    // The effect's time is the default life of 0.5 plus the default fade of 1/3, about 0.833.
    EXPECT_FLOAT_EQ(effect.timeLeft, 0.5f + 1.0f / 3.0f);
    EXPECT_EQ(effect.position, (vec2{1.0f, 2.0f}));
    for (uint32_t i = 0; i < effect.AliveCount(); ++i)
    {
        const Particle& p = effect.GetParticle(i);
        ASSERT_EQ(p.position, (vec2{1.0f, 2.0f}));
        ASSERT_EQ(p.colour, (vec4{1.0f, 0.0f, 0.0f, 0.75f}));
        ASSERT_EQ(p.size, 0.0625f);
        ASSERT_EQ(p.life, 0.5f);
        float speed = std::hypot(p.velocity.x, p.velocity.y);
        ASSERT_GE(speed, 1.0f - 1e-5f);
        ASSERT_LE(speed, 8.0f + 1e-5f);
        // With x as the first argument the angle is measured from the positive y axis: velocity
        // (0, 1) gives 0 and (1, 0) gives a quarter turn.
        ASSERT_NEAR(p.rotation, std::atan2(p.velocity.x, p.velocity.y), 1e-5f);
    }
    ASSERT_NE(dynamic_cast<const Emitters::EmitOnce*>(effect.GetEmitter()), nullptr);
    ASSERT_EQ(effect.GetInitializers().size(), 2u);
    EXPECT_NE(dynamic_cast<const Initializers::BasicInitializer*>(effect.GetInitializers()[0].get()),
              nullptr);
    EXPECT_NE(dynamic_cast<const Initializers::RandomVelocity*>(effect.GetInitializers()[1].get()), nullptr);
    ASSERT_EQ(effect.GetUpdaters().size(), 2u);
    EXPECT_NE(dynamic_cast<const Updaters::PositionUpdater*>(effect.GetUpdaters()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const Updaters::HueUpdater*>(effect.GetUpdaters()[1].get()), nullptr);
    EXPECT_TRUE(effect.GetUpdaters()[0]->runWhileDying && effect.GetUpdaters()[1]->runWhileDying);
    const auto* fade = dynamic_cast<const Terminators::FadeOut*>(effect.GetTerminator());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration, 1.0f / 3.0f);
    EXPECT_EQ(effect.texture, nullptr);
    EXPECT_EQ(effect.blendMode, Normal);
}

TEST_F(GraphicsTable, SpawnParticlesArgumentsInOrder)
{
    // In order: position 0, 0, size 0.5, count 3, lowest and highest speed 2, life 4, fade 0, then
    // colour 0, 1, 0.5, 0.25. Equal speed limits pin the random speed to 2, so one value can be
    // expected.
    ASSERT_EQ(Eval("Graphics:SpawnParticles(0, 0, 0.5, 3, 2, 2, 4, 0, 0, 1, 0.5, 0.25)"), "");
    ASSERT_EQ(graphics().oneShotEffects.size(), 1u);
    const ParticleSystem& effect = *graphics().oneShotEffects[0];
    EXPECT_EQ(effect.AliveCount(), 3u);
    EXPECT_FLOAT_EQ(effect.timeLeft, 4.0f);
    const Particle& p = effect.GetParticle(0);
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.colour, (vec4{0.0f, 1.0f, 0.5f, 0.25f}));
    EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 2.0f, 1e-5f);
    // A fade of 0 becomes 0.0001 in the terminator only: the 4.0 expected above is life plus the
    // fade as passed, since 4.0001 would fail that comparison. The cast to a reference throws if
    // the type is wrong.
    EXPECT_FLOAT_EQ(dynamic_cast<const Terminators::FadeOut&>(*effect.GetTerminator()).duration, 0.0001f)
        << "a fade of 0";
}

TEST_F(GraphicsTable, SpawnParticlesArgumentErrorsSpawnNothing)
{
    // Passing nil picks the default and lets a row reach a later argument. The low 32 bits of 2^40
    // and math.mininteger are zero, so a count cut to 32 bits before the range check would pass as
    // 0. 1e39 is finite as a Lua number but too large for a float, and 3e38 + 3e38 overflows only
    // in the sum, which is reported on argument 8.
    ExpectCases({
        {"Graphics:SpawnParticles(0, 0, nil, 10.5)",
         "error: bad argument #4 to 'SpawnParticles' (number has no integer representation)"},
        {"Graphics:SpawnParticles(0, 0, nil, -1)",
         "error: bad argument #4 to 'SpawnParticles' (count must be from 0 to 100000)"},
        {"Graphics:SpawnParticles(0, 0, nil, 100001)", "error: count must be from 0 to 100000"},
        {"Graphics:SpawnParticles(0, 0, nil, 2^40)", "error: count must be from 0 to 100000"},
        {"Graphics:SpawnParticles(0, 0, nil, math.mininteger)", "error: count must be from 0 to 100000"},
        {"Graphics:SpawnParticles(0, 0, nil, 1e300)", "error: number has no integer representation"},
        {"Graphics:SpawnParticles(0)",
         "error: bad argument #2 to 'SpawnParticles' (number expected, got no value)"},
        {"Graphics:SpawnParticles('x', 0)",
         "error: bad argument #1 to 'SpawnParticles' (number expected, got string)"},
        {"Graphics:SpawnParticles(0, 0, 'big')",
         "error: bad argument #3 to 'SpawnParticles' (number expected"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, nil, nil, nil, nil, {})",
         "error: bad argument #11 to 'SpawnParticles' (number expected, got table)"},
        // A life or fade that is not finite would make an effect that is never removed.
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, 0 / 0)",
         "error: bad argument #7 to 'SpawnParticles' (life must be finite)"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, math.huge)", "error: life must be finite"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, 1e39)", "error: life must be finite"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, 1, 0 / 0)",
         "error: bad argument #8 to 'SpawnParticles' (fade must be finite)"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, 1, -math.huge)", "error: fade must be finite"},
        {"Graphics:SpawnParticles(0, 0, nil, nil, nil, nil, 3e38, 3e38)",
         "error: bad argument #8 to 'SpawnParticles' (life + fade must be finite)"},
    });
    EXPECT_TRUE(graphics().oneShotEffects.empty());
    // Both ends of the range are allowed, and a count of 0 still makes an effect, one without
    // particles.
    ASSERT_EQ(Eval("Graphics:SpawnParticles(0, 0, nil, 0)"), "");
    ASSERT_EQ(Eval("Graphics:SpawnParticles(0, 0, nil, 100000)"), "");
    ASSERT_EQ(graphics().oneShotEffects.size(), 2u);
    EXPECT_EQ(graphics().oneShotEffects[0]->AliveCount(), 0u);
    EXPECT_EQ(graphics().oneShotEffects[1]->AliveCount(), 100000u);
}

TEST_F(GraphicsTable, CameraKeepsItsHeightAndALevelLoadResetsIt)
{
    // The rows share one camera and run in order. Without a third argument SetCamera keeps the
    // height, 20 at first; the third row makes it 8, and the failed call in the fourth changes
    // nothing, as the fifth shows.
    ExpectCases({
        {"return Graphics:GetCamera()", "0.0,0.0,20.0"},
        {"Graphics:SetCamera(3, 4) return Graphics:GetCamera()", "3.0,4.0,20.0"},
        {"Graphics:SetCamera(-1, 2, 8) return Graphics:GetCamera()", "-1.0,2.0,8.0"},
        {"Graphics:SetCamera(5)", "error: bad argument #2 to 'SetCamera' (number expected, got no value)"},
        {"return Graphics:GetCamera()", "-1.0,2.0,8.0"},
    });
    // The level path below is relative, so the working directory must be the data folder before
    // LoadLevel runs.
    TestSupport::ScopedWorkingDirectory cwd(std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Particles/Data");
    root().levelPath = "Levels/Particles.lvl";
    ASSERT_TRUE(root().LoadLevel(game));
    ExpectCases({{"return Graphics:GetCamera()", "0.0,0.0,20.0"}});
}

// A view height of 0, below 0 or not finite would make a singular projection: the call is refused with
// a warning and the camera stays where it was.
TEST_F(GraphicsTable, SetCameraRefusesViewHeightsThatMakeNoView)
{
    // These values differ both from the defaults and from the refused 3, 4, so a reset or a
    // half-applied call would show.
    ASSERT_EQ(Eval("Graphics:SetCamera(1, 2, 8)"), "");
    // 0 / 0 is NaN, which fails every ordering comparison, and 1e39 exceeds the float range, so it
    // is refused although Lua holds it as a finite number.
    for (const char* height : {"0", "-0.0", "-5", "0 / 0", "math.huge", "-math.huge", "1e39"})
    {
        // A fresh capture for each height keeps the counts from adding up over the loop.
        TestSupport::LogCapture log;
        EXPECT_EQ(Eval(std::string("Graphics:SetCamera(3, 4, ") + height + ")"), "") << height;
        EXPECT_EQ(log.Count("Graphics", Debug::Level::Warning,
                            "Camera view height must be finite and above 0, keeping the old camera"),
                  1u)
            << height;
        EXPECT_EQ(log.Lines().size(), 1u) << height;
        EXPECT_EQ(Eval("return Graphics:GetCamera()"), "1.0,2.0,8.0") << height;
    }
    // A valid height still works after the refusals, and one below 1 is enough.
    ExpectCases({{"Graphics:SetCamera(3, 4, 0.5) return Graphics:GetCamera()", "3.0,4.0,0.5"}});
}

TEST_F(GraphicsTable, ScreenSizeAndScreenToWorldBeforeAndAfterAResize)
{
    // With a size of 0 by 0 the conversion must still give usable numbers: x == x is false for
    // NaN, and the comparison with math.huge rules out an infinite x. The extra parentheses cut
    // the two results to one for math.type.
    ExpectCases({
        {"return Graphics:GetScreenSize()", "0,0"},
        {"return math.type((Graphics:GetScreenSize()))", "integer"},
        {"local x, y = Graphics:ScreenToWorld(100, 50) return x == x and y == y, math.abs(x) < math.huge",
         "true,true"},
    });
    graphics().Resize(1280, 720);
    graphics().SetCamera({0.0f, 0.0f}, 20.0f);
    // Half the view is 10 high and 10 * 1280 / 720 = 17.7778 wide, with screen y downwards and
    // world y upwards. For the camera at (2, 1) with height 10 the halves are 5 and 8.8889, so the
    // top right corner is (10.8889, 6).
    ExpectCases({
        {"return Graphics:GetScreenSize()", "1280,720"},
        {"return Graphics:ScreenToWorld(640, 360)", "0.0,0.0"},
        {"local x, y = Graphics:ScreenToWorld(0, 0) return string.format('%.4f,%.4f', x, y)",
         "-17.7778,10.0000"},
        {"local x, y = Graphics:ScreenToWorld(1280, 720) return string.format('%.4f,%.4f', x, y)",
         "17.7778,-10.0000"},
        {"Graphics:SetCamera(2, 1, 10) local x, y = Graphics:ScreenToWorld(1280, 0) "
         "return string.format('%.4f,%.4f', x, y)",
         "10.8889,6.0000"},
        {"Graphics:ScreenToWorld(1)",
         "error: bad argument #2 to 'ScreenToWorld' (number expected, got no value)"},
    });
    // A size of 0 by 0 is ignored here and the last size stays.
    graphics().Resize(0, 0);
    ExpectCases({{"return Graphics:GetScreenSize()", "1280,720"}});
}

TEST_F(GraphicsTable, DebugDrawRectQueuesASquare)
{
    // Seven numbers are enough: alpha is then 1, rotation 0 and wireframe false. The second call
    // sets all three.
    ASSERT_EQ(Eval("Graphics:DebugDrawRect(1, 2, 3, 4, 0.5, 0.25, 0.125)"), "");
    ASSERT_EQ(Eval("Graphics:DebugDrawRect(0, 0, 1, 1, 1, 1, 1, 0.5, 0.75, true)"), "");
    ASSERT_EQ(graphics().debugSquares.size(), 2u);
    const Graphics::DebugSquare& first = graphics().debugSquares[0];
    EXPECT_EQ(first.position, (vec2{1.0f, 2.0f}));
    EXPECT_EQ(first.scale, (vec2{3.0f, 4.0f}));
    EXPECT_EQ(first.colour, (vec4{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_EQ(first.rotation, 0.0f);
    EXPECT_FALSE(first.wireframe);
    const Graphics::DebugSquare& second = graphics().debugSquares[1];
    EXPECT_EQ(second.colour.w, 0.5f);
    EXPECT_EQ(second.rotation, 0.75f);
    EXPECT_TRUE(second.wireframe);
    // The wireframe flag may be left out but not passed as nil, unlike the optional numbers of
    // SpawnParticles.
    ExpectCases({
        {"Graphics:DebugDrawRect(0, 0, 1, 1, 1, 1, 1, 1, 0, nil)",
         "error: bad argument #10 to 'DebugDrawRect' (boolean expected, got nil)"},
        {"Graphics:DebugDrawRect(0, 0, 1, 1, 1, 1)",
         "error: bad argument #7 to 'DebugDrawRect' (number expected"},
    });
    EXPECT_EQ(graphics().debugSquares.size(), 2u);
}

// Once r is given, g and b are required too, and an alpha that is present must be a number.
TEST_F(GraphicsTable, DebugDrawTextArgumentErrors)
{
    // Errors only: a call that passes draws at once, which needs a context (the pixel tests draw).
    ExpectCases({
        {"Graphics:DebugDrawText(0, 0, 'r only', 1)",
         "error: bad argument #5 to 'DebugDrawText' (number expected, got no value)"},
        {"Graphics:DebugDrawText(0, 0, 'r and g', 1, 0)",
         "error: bad argument #6 to 'DebugDrawText' (number expected, got no value)"},
        {"Graphics:DebugDrawText(0, 0, 'alpha', 1, 0, 0, 'half')",
         "error: bad argument #7 to 'DebugDrawText' (number expected, got string)"},
        {"Graphics:DebugDrawText(0, 0, {})",
         "error: bad argument #3 to 'DebugDrawText' (string expected, got table)"},
        {"Graphics:DebugDrawText(0, 0)", "error: string expected, got no value"},
        {"Graphics:DebugDrawText(0)",
         "error: bad argument #2 to 'DebugDrawText' (number expected, got no value)"},
    });
}

TEST_F(GraphicsTable, ShutdownDestroysTheEffects)
{
    // One script makes both effects, and Shutdown must drop them even though this test neither
    // initialises the system nor draws a frame.
    ASSERT_EQ(Eval("Graphics:SpawnParticles(0, 0) Graphics:SpawnParticles(1, 1)"), "");
    EXPECT_EQ(graphics().oneShotEffects.size(), 2u);
    graphics().Shutdown();
    EXPECT_TRUE(graphics().oneShotEffects.empty());
}
} // namespace
