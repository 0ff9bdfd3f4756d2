// Draws N Sprite components of 32 by 32 pixels at random places per frame on a headless 1280x720 context
// with vsync off, and the same number of Square components as the peer in the same run; prints the mean
// frame time of each and their ratio. Usage: SpriteBench [folder holding Shaders/ and Fonts/], default
// "Data". Runs on SDL's offscreen driver.
#include "Components/Graphics/SpriteComponent.h"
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
#include <memory>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// 32 pixels of the 720-pixel view, which is 20 world units high.
constexpr float kSpriteSize = 32.0f * 20.0f / 720.0f;

float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(Platform::Rand()) / 32767.0f;
}

std::shared_ptr<Graphics::Bitmap> MakeImage()
{
    auto pixels = std::make_unique<uint8_t[]>(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i)
    {
        pixels[i * 4 + 0] = static_cast<uint8_t>(i * 7);
        pixels[i * 4 + 1] = static_cast<uint8_t>(i / 4);
        pixels[i * 4 + 2] = 200;
        pixels[i * 4 + 3] = (i % 32 + i / 32) % 5 == 0 ? 0 : 255;
    }
    return std::make_shared<Graphics::Bitmap>(32, 32, std::move(pixels), "bench.png");
}

// Fills a fresh child space with `count` drawables scattered over the view and returns the mean frame
// time in milliseconds.
double Round(Core::Game& game, Graphics::GraphicsSystem& graphics, size_t count, bool sprites,
             const std::shared_ptr<Graphics::Bitmap>& image)
{
    Space& space = *game.rootSpace.CreateChildSpace();
    for (size_t i = 0; i < count; ++i)
    {
        GameObjectHandle owner = space.GetObjectFactory().Create();
        Handle component = owner.Get().AddComponent(sprites ? Components::Sprite : Components::Square);
        auto* transform = space.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
        transform->position[0] = RandomIn(-17.0f, 17.0f);
        transform->position[1] = RandomIn(-9.5f, 9.5f);
        transform->Z = static_cast<int32_t>(Platform::Rand() % 64);
        vec4 colour{RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), 1.0f};
        if (sprites)
        {
            transform->scale[0] = kSpriteSize;
            transform->scale[1] = kSpriteSize;
            auto* sprite = space.GetStore<Components::Graphics::SpriteComponent>().Get(component);
            sprite->frames.bitmaps.push_back(image);
            sprite->colour = colour;
        }
        else
        {
            auto* square = space.GetStore<Components::Graphics::SquareComponent>().Get(component);
            square->size = {kSpriteSize, kSpriteSize};
            square->colour = colour;
        }
    }
    auto frame = [&]
    {
        graphics.Clear();
        graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
        graphics.SwapBuffers();
    };
    frame(); // warm-up, and the sprite image's upload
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
    return 1000.0 * seconds / frames;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* data = argc > 1 ? argv[1] : "Data";
    if (chdir(data) != 0)
    {
        std::fprintf(stderr, "SpriteBench: cannot enter %s\n", data);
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
    std::shared_ptr<Graphics::Bitmap> image = MakeImage();
    std::printf("drawables  sprite ms/frame  square ms/frame  sprite/square\n");
    for (size_t count : {1000u, 10000u, 50000u})
    {
        double sprite = Round(game, graphics, count, true, image);
        double square = Round(game, graphics, count, false, image);
        std::printf("%9zu  %15.2f  %15.2f  %13.2f\n", count, sprite, square, sprite / square);
    }
    graphics.Shutdown();
    game.rootSpace.DestroyNow(game);
    return 0;
}
