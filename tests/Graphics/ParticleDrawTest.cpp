// Particles on a real headless context, read back from the pixels: one-shot effects through the
// "Graphics" table, Particle components in their space's update, textures and blend modes.
#include "Components/Graphics/ParticleComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsFixture.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"
#include "Graphics/Shaders/ParticleDrawProgram.h"
#include "Lua/LuaSystem.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using Components::Graphics::ParticleComponent;
using TestSupport::LogCapture;
using TestSupport::Rgba;
using namespace Graphics::Particles;

// A graphics system with its "Graphics" table in a live Lua state, drawing the root space of a game.
class ParticlePixels : public TestSupport::GraphicsFixture
{
protected:
    // The game is built with default settings; its Lua state and root space are the parts these
    // tests use, and SetUp brings the Lua state up later.
    ParticlePixels() : game(nullptr, Core::GameSettings{}) {}

    // The order matters: the base fixture comes first, then the Lua state, and only after
    // Initialize is there a state to fetch. RegisterLua comes before PushLuaTable, which leaves
    // the table on top of the stack, where lua_setglobal takes it off and names it for the
    // scripts.
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        game.lua.Initialize(nullptr);
        L = game.lua.GetState();
        graphics.RegisterLua(game.lua);
        graphics.PushLuaTable(game.lua);
        lua_setglobal(L, "Graphics");
    }
    // Undoes SetUp from the inside out: the space's contents go while the Lua state and the
    // fixture's graphics are still up, then Lua, then the base fixture.
    void TearDown() override
    {
        game.rootSpace.DestroyNow(game);
        game.lua.Shutdown();
        GraphicsFixture::TearDown();
    }

    // Runs a chunk and returns its error message, or an empty string on success, so tests compare
    // with "" and see the Lua message when they fail. A chunk that returned values would leave
    // them on the stack; the scripts here return none.
    std::string Run(const std::string& code)
    {
        std::string error;
        if (luaL_dostring(L, code.c_str()) != LUA_OK)
        {
            // Copied into the string before the pop, because the pointer from lua_tostring is only
            // good while the value is on the stack.
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return error;
    }

    // One pass over a cleared target, so pixels read afterwards show this pass alone. Update both
    // advances and draws the root space, unless the space is paused, when it only draws.
    void Frame(double dt = 1.0 / 60.0)
    {
        graphics.Clear();
        graphics.Update(game, game.rootSpace, dt, 0.0, 0.0);
    }

    // A system of `count` particles of the colour and size at the position, not moving.
    std::unique_ptr<ParticleSystem> Burst(vec2 at, vec4 colour, uint32_t count = 1, float size = 2.0f)
    {
        // The capacity equals the count, so the burst exactly fills the pool.
        auto system = std::make_unique<ParticleSystem>(count, -1000.0f);
        // Set before Reset, since particles take the system's placement at the moment they are
        // emitted.
        system->position = at;
        system->SetEmitter(std::make_unique<Emitters::EmitOnce>(*system, count));
        system->AddInitializer(std::make_unique<Initializers::BasicInitializer>(
            0.0f, 0.0f, colour.x, colour.y, colour.z, colour.w, 10.0f, 0.0f, size));
        // Emits the burst at once, so the system can be drawn without an Update. The emitter and
        // initializer must already be in place.
        system->Reset();
        return system;
    }

    // A 2 by 2 opaque bitmap of one colour: 4 pixels of 4 bytes make the 16 allocated. The
    // buffer's ownership passes to the bitmap.
    static std::shared_ptr<Graphics::Bitmap> Plain(uint8_t r, uint8_t g, uint8_t b)
    {
        auto pixels = std::make_unique<uint8_t[]>(16);
        for (int i = 0; i < 4; ++i)
        {
            pixels[i * 4 + 0] = r;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = b;
            pixels[i * 4 + 3] = 255;
        }
        return std::make_shared<Graphics::Bitmap>(2, 2, std::move(pixels), "Plain");
    }

    Core::Game game;
    // Borrowed from game.lua, so usable only between SetUp and the Shutdown in TearDown.
    lua_State* L = nullptr;
};

TEST_F(ParticlePixels, OneShotRedBurstIsVisibleAndSquareOfItsSize)
{
    LogCapture log;
    // Speeds 0: the burst stays at (2, 1). In a paused space it is drawn without advancing, so the hue
    // updater has not turned it yet: many red layers at alpha 0.75 over the grey.
    game.rootSpace.paused = true;
    EXPECT_EQ(Graphics::Shaders::SharedParticleProgram().id, 0u) << "a new context";
    ASSERT_EQ(Run("Graphics:SpawnParticles(2, 1, 2, 64, 0, 0)"), "");
    EXPECT_NE(Graphics::Shaders::SharedParticleProgram().id, 0u) << "built by the first particle system";
    Frame();
    EXPECT_TRUE(Near(WorldPixel(2.0f, 1.0f), TestSupport::kRed)) << WorldPixel(2.0f, 1.0f)[1];
    // The square is centred on (2, 1) and covers x from 1 to 3 and y from 0 to 2. So (2.9, 1.9) is
    // just inside, while (3.2, 1) and (2, -0.2) are just outside; (-2, 1) would catch a mirrored x
    // axis.
    EXPECT_TRUE(Near(WorldPixel(2.9f, 1.9f), TestSupport::kRed)) << "a square of size 2";
    EXPECT_TRUE(Near(WorldPixel(3.2f, 1.0f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(2.0f, -0.2f), TestSupport::kBackground));
    EXPECT_TRUE(Near(WorldPixel(-2.0f, 1.0f), TestSupport::kBackground));
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, ""), 0u);
}

TEST_F(ParticlePixels, ProgramBuildChecksNameTheParticleSystemSource)
{
    LogCapture log;
    glEnable(0xFFFF); // left pending: the first check of the program build reports it
    // Constructing a system is enough to build the shared program; nothing is drawn here.
    ParticleSystem system(1, -1000.0f);
    EXPECT_NE(Graphics::Shaders::SharedParticleProgram().id, 0u);
    // Exactly one entry: reading the GL error clears it, so later checks find nothing left to
    // report.
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error,
                        "OpenGL error: Invalid Enum (1280) File: Graphics\\Particles\\ParticleSystem Line: "),
              1u);
}

TEST_F(ParticlePixels, OneShotEffectLivesLifePlusFadeOfItsSpacesTime)
{
    ASSERT_EQ(Run("Graphics:SpawnParticles(0, 0, 0.5, 10, 0, 0, 0.5, 0.25)"), "");
    ASSERT_EQ(graphics.oneShotEffects.size(), 1u);
    // 0.75 s of frames of 0.1 s: still there after 7, gone in the 8th, drawn in that pass once more.
    for (int i = 0; i < 7; ++i)
        Frame(0.1);
    ASSERT_EQ(graphics.oneShotEffects.size(), 1u);
    // The paused frame would be the eighth, but the effect's time stays at 0.7 s. The next running
    // frame takes it to 0.8 s, past the 0.75 s limit.
    game.rootSpace.paused = true;
    Frame(0.1);
    EXPECT_EQ(graphics.oneShotEffects.size(), 1u) << "a paused space does not advance it";
    game.rootSpace.paused = false;
    Frame(0.1);
    EXPECT_TRUE(graphics.oneShotEffects.empty());

    // An effect without particles goes after its time too.
    ASSERT_EQ(Run("Graphics:SpawnParticles(0, 0, nil, 0, 1, 1, 0.1, 0)"), "");
    // With no particles to wait for, only the time decides: 0.05 s is below the life of 0.1 s, and
    // the second frame reaches 0.11 s.
    ASSERT_EQ(graphics.oneShotEffects.size(), 1u);
    EXPECT_EQ(graphics.oneShotEffects[0]->AliveCount(), 0u);
    Frame(0.05);
    EXPECT_EQ(graphics.oneShotEffects.size(), 1u);
    Frame(0.06);
    EXPECT_TRUE(graphics.oneShotEffects.empty());
}

TEST_F(ParticlePixels, UntexturedSystemDrawsPlainWhiteNotTheLastBoundTexture)
{
    // Leave a red texture bound, as a sprite drawn just before would.
    std::shared_ptr<Graphics::Bitmap> red = Plain(255, 0, 0);
    graphics.UploadTexture(red);
    graphics.Clear();
    // The three systems sit at separate places, each 2 units wide, so one Clear serves them all.
    std::unique_ptr<ParticleSystem> white = Burst({-3.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    white->Draw(graphics);
    EXPECT_TRUE(Near(WorldPixel(-3.0f, 0.0f), Rgba{255, 255, 255, 255})) << WorldPixel(-3.0f, 0.0f)[1];

    // A textured one shows its texture, tinted by the colour.
    std::unique_ptr<ParticleSystem> textured = Burst({3.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    textured->texture = Plain(0, 255, 0);
    textured->Draw(graphics);
    EXPECT_TRUE(Near(WorldPixel(3.0f, 0.0f), TestSupport::kGreen));
    EXPECT_NE(textured->texture->texture, 0u) << "uploaded on first draw";
    // A white texture times a blue colour gives blue, which shows that the two are multiplied.
    std::unique_ptr<ParticleSystem> tinted = Burst({0.0f, 4.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    tinted->texture = Plain(255, 255, 255);
    tinted->Draw(graphics);
    EXPECT_TRUE(Near(WorldPixel(0.0f, 4.0f), TestSupport::kBlue));
}

TEST_F(ParticlePixels, BlendModesAndTheStateAfterwards)
{
    struct Case
    {
        BlendMode mode;
        int expected; // each channel over the 223 grey, colour 0.125 at alpha 1
    };
    // 0.125 of 255 is about 32. Adding it to 223 gives 255, just reaching the top of the range;
    // subtracting gives 191; normal blending at alpha 1 replaces the grey with 32.
    const Case cases[] = {{Additive, 223 + 32}, {Subtractive, 223 - 32}, {Normal, 32}};
    for (const Case& c : cases)
    {
        graphics.Clear();
        std::unique_ptr<ParticleSystem> system = Burst({0.0f, 0.0f}, {0.125f, 0.125f, 0.125f, 1.0f});
        system->blendMode = c.mode;
        system->Draw(graphics);
        Rgba pixel = WorldPixel(0.0f, 0.0f);
        EXPECT_NEAR(pixel[0], c.expected, 2) << c.mode;
        EXPECT_NEAR(pixel[2], c.expected, 2) << c.mode;
        // Read after each mode, so one that left its own equation or factors set would be noticed
        // before the next draw.
        GLint equation = 0, source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(equation, GL_FUNC_ADD) << c.mode;
        EXPECT_EQ(source, GL_SRC_ALPHA) << c.mode;
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA) << c.mode;
    }
}

TEST_F(ParticlePixels, ComponentFollowsItsTransformAndStandsStillWhenPaused)
{
    GameObjectHandle owner = game.rootSpace.GetObjectFactory().Create();
    owner.Get().AddComponent(Components::Transform);
    Handle handle = owner.Get().AddComponent(Components::Particle);
    auto* transform =
        game.rootSpace.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
    transform->position[0] = -4.0f;
    transform->position[1] = 2.0f;
    ParticleComponent* component = game.rootSpace.GetStore<ParticleComponent>().Get(handle);
    ParticleSystem& system = component->system;
    system.SetEmitter(std::make_unique<Emitters::EmitOnce>(system, 20));
    // Velocity 2 along x, blue, life 10 and size 1: the particles outlive the whole second they
    // are advanced here.
    system.AddInitializer(std::make_unique<Initializers::BasicInitializer>(2.0f, 0.0f, 0, 0, 1, 1, 10, 0, 1));
    system.AddUpdater(std::make_unique<Updaters::PositionUpdater>());

    Frame(0.5);
    // The burst at the first update, moved one unit to the right in that step.
    EXPECT_EQ(system.AliveCount(), 20u);
    // -4 + 2 * 0.5 = -3, so the square covers x from -3.5 to -2.5.
    EXPECT_TRUE(Near(WorldPixel(-3.0f, 2.0f), TestSupport::kBlue));
    EXPECT_TRUE(Near(WorldPixel(-4.7f, 2.0f), TestSupport::kBackground));

    game.rootSpace.paused = true;
    Frame(0.5);
    EXPECT_TRUE(Near(WorldPixel(-3.0f, 2.0f), TestSupport::kBlue)) << "still drawn, not moved";
    game.rootSpace.paused = false;

    // Moving the Transform moves only what is emitted later.
    transform = game.rootSpace.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
    transform->position[1] = -3.0f;
    component = game.rootSpace.GetStore<ParticleComponent>().Get(handle);
    component->visible = false;
    Frame(0.5);
    EXPECT_TRUE(Near(WorldPixel(-2.0f, 2.0f), TestSupport::kBackground)) << "invisible";
    // Two running frames of 0.5 s give -4 + 2 * 1.0 = -2; the paused one adds nothing. The
    // particle keeps y = 2, where the pixel above was read.
    EXPECT_FLOAT_EQ(component->system.GetParticle(0).position.x, -2.0f) << "but advancing";
    // The system itself has followed the Transform to y = -3, even while invisible.
    EXPECT_EQ(component->system.position, (vec2{-4.0f, -3.0f}));
}

TEST_F(ParticlePixels, ComponentWhoseTransformWasRemovedStepsAtItsLastPlacement)
{
    GameObjectHandle owner = game.rootSpace.GetObjectFactory().Create();
    owner.Get().AddComponent(Components::Transform);
    Handle handle = owner.Get().AddComponent(Components::Particle);
    // This frame gives the system a placement to fall back on once the Transform is gone.
    Frame();
    owner.Get().RemoveComponent(Components::Transform);
    game.rootSpace.DeleteDestroyedObjects(game);
    // Captured from here on, so only errors of the frames without a Transform are counted.
    LogCapture log;
    Frame();
    Frame();
    EXPECT_NE(game.rootSpace.GetStore<ParticleComponent>().Get(handle), nullptr);
    EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, ""), 0u);
}

TEST_F(ParticlePixels, ClearColourAndCameraFromScripts)
{
    // Both spellings reach the same setting, and the later call wins: green, not blue.
    ASSERT_EQ(Run("Graphics:SetClearColour(0, 0, 1) Graphics:SetClearColor(0, 1, 0)"), "");
    graphics.Clear();
    EXPECT_TRUE(Near(Pixel(10, 10), TestSupport::kGreen));
    ASSERT_EQ(Run("Graphics:SetClearColour(1, 0, 0)"), "");
    graphics.Clear();
    EXPECT_TRUE(Near(Pixel(10, 10), TestSupport::kRed));
    // Restores the grey that kBackground stands for (0.875 * 255 is about 223), which the checks
    // below compare with.
    ASSERT_EQ(Run("Graphics:SetClearColour(0.875, 0.875, 0.875)"), "");

    // A debug rectangle queued by a script, seen through a moved camera.
    ASSERT_EQ(Run("Graphics:SetCamera(10, 0) Graphics:DebugDrawRect(10, 0, 2, 1, 0, 0, 1)"), "");
    Frame();
    // The camera at (10, 0) puts that world point at the view's centre, pixel (640, 360). The
    // filled rectangle covers it, but its half width of 1 unit ends within 40 pixels.
    EXPECT_TRUE(Near(Pixel(640, 360), TestSupport::kBlue));
    EXPECT_TRUE(Near(Pixel(640 + 40, 360), TestSupport::kBackground));
    ASSERT_EQ(Run("Graphics:DebugDrawRect(10, 0, 2, 1, 0, 0, 1, 1, 0, true)"), "");
    // The centre also shows that the filled rectangle was queued for one frame only; had it
    // stayed, this pixel would still be blue.
    Frame();
    EXPECT_TRUE(Near(Pixel(640, 360), TestSupport::kBackground)) << "an outline";
}
TEST_F(ParticlePixels, DebugDrawTextFromScriptsIsBlackUnlessColoured)
{
    // Pixels of the view around the world origin, where the text starts, that match the test.
    auto count = [&](auto matches)
    {
        int n = 0;
        for (int y = 360 - 40; y < 360 + 40; ++y)
            for (int x = 640 - 10; x < 640 + 80; ++x)
                n += matches(Pixel(x, y)) ? 1 : 0;
        return n;
    };
    // The limits leave room for smoothed glyph edges, and the grey background matches neither
    // test.
    auto black = [](const Rgba& p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
    auto red = [](const Rgba& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };

    graphics.Clear();
    // The pixels are read with no Frame in between: text is drawn during the script call, whereas
    // the rectangles above wait for the next frame.
    ASSERT_EQ(Run("Graphics:DebugDrawText(0, 0, 42)"), "");
    EXPECT_GT(count(black), 20) << "the number in its string form, in black";
    EXPECT_EQ(count(red), 0);

    graphics.Clear();
    ASSERT_EQ(Run("Graphics:DebugDrawText(0, 0, '42', 1, 0, 0)"), "");
    EXPECT_GT(count(red), 20);
    EXPECT_EQ(count(black), 0);

    graphics.Clear();
    ASSERT_EQ(Run("Graphics:DebugDrawText(0, 0, 'hello', 1, 0, 0, 0.5)"), "");
    // Half red over the 223 grey gives about 239 in red and 112 in green, so the green range tells
    // it from full red.
    EXPECT_GT(count([](const Rgba& p) { return p[0] > 200 && p[1] > 80 && p[1] < 150; }), 20) << "half red";

    graphics.Clear();
    // Red without green and blue is an argument error, raised before anything is drawn.
    ASSERT_NE(Run("Graphics:DebugDrawText(0, 0, '42', 1)"), "");
    EXPECT_EQ(count(black) + count(red), 0) << "an argument error draws nothing";
}
} // namespace
