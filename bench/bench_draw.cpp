// Draws N Square components per frame on a headless context and prints frames per second.
// Usage: bench_draw [folder holding Shaders/], default "Data". Runs on SDL's offscreen driver.
#include "Components/Graphics/SquareComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(Platform::Rand()) / 32767.0f;
}

// Fills a fresh child space with `count` squares scattered over the view and returns frames per second.
double Round(Core::Game& game, Graphics::GraphicsSystem& graphics, size_t count)
{
    Space& space = *game.rootSpace.CreateChildSpace();
    for (size_t i = 0; i < count; ++i)
    {
        GameObjectHandle owner = space.GetObjectFactory().Create();
        Handle square = owner.Get().AddComponent(Components::Square);
        auto* transform = space.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
        transform->position[0] = RandomIn(-17.0f, 17.0f);
        transform->position[1] = RandomIn(-9.5f, 9.5f);
        transform->Z = static_cast<int32_t>(Platform::Rand() % 64);
        transform->rotation = RandomIn(0.0f, 6.28f);
        auto* component = space.GetStore<Components::Graphics::SquareComponent>().Get(square);
        component->colour = {RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), 1.0f};
        component->size = {0.3f, 0.3f};
    }
    auto frame = [&]
    {
        graphics.Clear();
        graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
        graphics.SwapBuffers();
    };
    frame(); // warm-up
    int frames = 0;
    Clock::time_point start = Clock::now();
    double seconds = 0.0;
    while (seconds < 2.0 || frames < 5)
    {
        frame();
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    space.destroyRequested = true;
    game.rootSpace.DestroyMarkedSpaces(game);
    return frames / seconds;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* data = argc > 1 ? argv[1] : "Data";
    if (chdir(data) != 0)
    {
        std::fprintf(stderr, "bench_draw: cannot enter %s\n", data);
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
    std::printf("squares  frames/s  ms/frame\n");
    for (size_t count : {1000u, 10000u, 50000u})
    {
        double fps = Round(game, graphics, count);
        std::printf("%7zu  %8.1f  %8.2f\n", count, fps, 1000.0 / fps);
    }
    graphics.Shutdown();
    game.rootSpace.DestroyNow(game);
    return 0;
}
