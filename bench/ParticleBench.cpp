// Updates and draws particle systems of 10,000 and 100,000 particles on a headless context and prints the
// time per frame, next to two peers measured in the same run: a bare loop doing the same arithmetic on the
// same records, and the same count of Square components drawn by the graphics update.
// Usage: ParticleBench [folder holding Shaders/], default "Data". Runs on SDL's offscreen driver.
#include "Components/Graphics/SquareComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/ParticleSystem.h"
#include "Graphics/Particles/Updaters.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace Graphics::Particles;

constexpr float kStep = 1.0f / 60.0f;

// Milliseconds per call of `frame`, over at least a second and five calls, after one warm-up call.
template <class F> double MillisecondsPerFrame(F frame)
{
    frame();
    int frames = 0;
    Clock::time_point start = Clock::now();
    double seconds = 0.0;
    while (seconds < 1.0 || frames < 5)
    {
        frame();
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return 1000.0 * seconds / frames;
}

// A pool filled at once, spread over the view, moving, slowing and changing hue; nothing dies while
// measured.
std::unique_ptr<ParticleSystem> Filled(uint32_t count)
{
    auto system = std::make_unique<ParticleSystem>(count, -1000.0f);
    system->SetEmitter(std::make_unique<Emitters::EmitOnce>(*system, count));
    Initializers::RandomBlock min{-3.1416f, 0.1f, 0, 0, 0, 0.5f, 1000.0f, 0.0f, 0.1f};
    Initializers::RandomBlock max{3.1416f, 1.0f, 1, 1, 1, 1.0f, 2000.0f, 6.28f, 0.3f};
    system->AddInitializer(std::make_unique<Initializers::RandomInitializer>(min, max));
    system->AddInitializer(std::make_unique<Initializers::SquareOffset>(-17.0f, -9.5f, 17.0f, 9.5f));
    system->AddUpdater(std::make_unique<Updaters::PositionUpdater>());
    system->AddUpdater(std::make_unique<Updaters::DragUpdater>(0.01f));
    system->AddUpdater(std::make_unique<Updaters::HueUpdater>());
    system->Reset();
    return system;
}

// The same records and the same arithmetic as the three updaters, without the plug-in calls.
double BareLoop(uint32_t count)
{
    std::unique_ptr<ParticleSystem> source = Filled(count);
    std::vector<Particle> particles;
    for (uint32_t i = 0; i < count; ++i)
        particles.push_back(source->GetParticle(i));
    return MillisecondsPerFrame(
        [&]
        {
            for (Particle& p : particles)
            {
                p.life -= kStep;
                if (p.life > 0.0f)
                {
                    p.position = p.position + p.velocity * kStep;
                    p.velocity = p.velocity - p.velocity * (0.01f * kStep);
                    p.colour = Updaters::HueColour(std::fmod(p.life * 57.29578f, 360.0f), p.colour.w);
                }
            }
        });
}

// Milliseconds per frame for `count` Square components drawn by the graphics update.
double Squares(Core::Game& game, Graphics::GraphicsSystem& graphics, uint32_t count)
{
    Space& space = *game.rootSpace.CreateChildSpace();
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObjectHandle owner = space.GetObjectFactory().Create();
        Handle square = owner.Get().AddComponent(Components::Square);
        auto* transform = space.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
        transform->position[0] = Initializers::RandomBetween(-17.0f, 17.0f);
        transform->position[1] = Initializers::RandomBetween(-9.5f, 9.5f);
        auto* component = space.GetStore<Components::Graphics::SquareComponent>().Get(square);
        component->size = {0.2f, 0.2f};
    }
    double ms = MillisecondsPerFrame(
        [&]
        {
            graphics.Clear();
            graphics.Update(game, space, kStep, 0.0, 0.0);
            glFinish();
        });
    space.destroyRequested = true;
    game.rootSpace.DestroyMarkedSpaces(game);
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* data = argc > 1 ? argv[1] : "Data";
    if (chdir(data) != 0)
    {
        std::fprintf(stderr, "ParticleBench: cannot enter %s\n", data);
        return 1;
    }
    Platform::SeedRandom(1);
    Window window = Window::Create(1280, 720, false);
    Core::Game game(nullptr, Core::GameSettings{});
    Graphics::GraphicsSystem graphics;
    if (!graphics.Initialize(&window))
        return 1;
    graphics.SetVSync(false);
    graphics.Resize(1280, 720);
    graphics.SetCamera({0.0f, 0.0f}, 20.0f);

    std::printf("%9s  %12s %12s %6s  %12s %12s %6s  %12s\n", "particles", "update ms", "bare loop ms",
                "ratio", "draw ms", "squares ms", "ratio", "frame ms");
    for (uint32_t count : {10000u, 100000u})
    {
        std::unique_ptr<ParticleSystem> system = Filled(count);
        double update = MillisecondsPerFrame([&] { system->Update(kStep, 0.0f, 0.0f); });
        double draw = MillisecondsPerFrame(
            [&]
            {
                graphics.Clear();
                system->Draw(graphics);
                glFinish();
            });
        double frame = MillisecondsPerFrame(
            [&]
            {
                graphics.Clear();
                system->Update(kStep, 0.0f, 0.0f);
                system->Draw(graphics);
                glFinish();
            });
        double bare = BareLoop(count);
        double squares = Squares(game, graphics, count);
        std::printf("%9u  %12.3f %12.3f %6.2f  %12.3f %12.3f %6.2f  %12.3f\n", count, update, bare,
                    update / bare, draw, squares, draw / squares, frame);
    }
    graphics.Shutdown();
    game.rootSpace.DestroyNow(game);
    return 0;
}
