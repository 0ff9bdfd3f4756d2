// The scene of the drawing benchmarks: N drawables of 32 by 32 pixels at random places, turns and depths on
// a 1280x720 view 20 world units high, and the floor they are measured against: the same quads, built once,
// drawn with one call per frame.
#pragma once

#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/SquareComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"
#include "Graphics/QuadBatch.h"
#include "Graphics/QuadTransform.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace DrawScene
{
using Clock = std::chrono::steady_clock;

// 32 pixels of the 720-pixel view.
constexpr float kSize = 32.0f * 20.0f / 720.0f;

inline float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(Platform::Rand()) / 32767.0f;
}

// A 32 by 32 image with a pattern and some transparent texels.
inline std::shared_ptr<Graphics::Bitmap> MakeImage()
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

// One drawable of the scene, as placed.
struct Placed
{
    vec2 position;
    float rotation;
    vec4 colour;
};

// The graphics system on a headless (or, with SDL_VIDEODRIVER set, a real) window.
struct Stage
{
    static Window Open(const char* data)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (chdir(data) != 0)
        {
            std::fprintf(stderr, "cannot enter %s\n", data);
            std::exit(1);
        }
        Platform::SeedRandom(1);
        return Window::Create(1280, 720, false);
    }
    explicit Stage(const char* data) : window(Open(data)), game(nullptr, Core::GameSettings{})
    {
        if (!graphics.Initialize(&window))
            std::exit(1);
        graphics.SetVSync(false);
        graphics.Resize(1280, 720);
        graphics.SetCamera({0.0f, 0.0f}, 20.0f);
    }
    ~Stage()
    {
        graphics.Shutdown();
        game.rootSpace.DestroyNow(game);
    }

    // Median milliseconds of `frame`, after a warm-up, over at least 2 seconds and 5 frames: the median
    // rather than the mean, since the machine is shared and other work stalls single frames.
    static double Time(const std::function<void()>& frame)
    {
        frame();
        std::vector<double> times;
        Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        while (std::chrono::duration<double>(last - start).count() < 2.0 || times.size() < 5)
        {
            frame();
            Clock::time_point now = Clock::now();
            times.push_back(1000.0 * std::chrono::duration<double>(now - last).count());
            last = now;
        }
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                         times.end());
        return times[times.size() / 2];
    }

    // Fills a fresh child space with `count` squares or sprites, times its frames and returns the median
    // frame time in milliseconds; `placed` receives the drawables in draw order.
    double Components(size_t count, bool sprites, const std::shared_ptr<Graphics::Bitmap>& image,
                      std::vector<Placed>* placed = nullptr)
    {
        Space& space = *game.rootSpace.CreateChildSpace();
        struct Drawn
        {
            int32_t z;
            uint64_t handle;
            Placed placed;
        };
        std::vector<Drawn> drawn;
        for (size_t i = 0; i < count; ++i)
        {
            GameObjectHandle owner = space.GetObjectFactory().Create();
            Handle component = owner.Get().AddComponent(sprites ? Components::Sprite : Components::Square);
            auto* transform =
                space.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
            Placed p{{RandomIn(-17.0f, 17.0f), RandomIn(-9.5f, 9.5f)},
                     RandomIn(0.0f, 6.28f),
                     {RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), 1.0f}};
            transform->position[0] = p.position.x;
            transform->position[1] = p.position.y;
            transform->rotation = p.rotation;
            transform->Z = static_cast<int32_t>(Platform::Rand() % 64);
            if (sprites)
            {
                transform->scale[0] = kSize;
                transform->scale[1] = kSize;
                auto* sprite = space.GetStore<Components::Graphics::SpriteComponent>().Get(component);
                sprite->frames.bitmaps.push_back(image);
                sprite->colour = p.colour;
            }
            else
            {
                auto* square = space.GetStore<Components::Graphics::SquareComponent>().Get(component);
                square->size = {kSize, kSize};
                square->colour = p.colour;
            }
            drawn.push_back({transform->Z, owner.handle.Value(), p});
        }
        if (placed != nullptr)
        {
            std::stable_sort(drawn.begin(), drawn.end(),
                             [](const Drawn& a, const Drawn& b)
                             { return a.z != b.z ? a.z < b.z : a.handle < b.handle; });
            placed->clear();
            for (const Drawn& d : drawn)
                placed->push_back(d.placed);
        }
        double ms = Time(
            [&]
            {
                graphics.Clear();
                graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
                graphics.SwapBuffers();
            });
        space.destroyRequested = true;
        game.rootSpace.DestroyMarkedSpaces(game);
        return ms;
    }

    // The text scene's string i: 16 bytes, two of them spaces.
    static std::string TextOf(size_t i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Score %05zu, ok!", i % 100000);
        return text;
    }

    // Fills a fresh child space with `count` TextSprite components (cells of 16 by 16 pixels, unrotated, at
    // random places and colours), times its frames and returns the median frame time in milliseconds.
    double Texts(size_t count)
    {
        Space& space = *game.rootSpace.CreateChildSpace();
        for (size_t i = 0; i < count; ++i)
        {
            GameObjectHandle owner = space.GetObjectFactory().Create();
            Handle component = owner.Get().AddComponent(Components::TextSprite);
            auto* transform =
                space.GetStore<Components::TransformComponent>().Get(owner.Get().GetTransform());
            transform->position[0] = RandomIn(-17.5f, 10.5f);
            transform->position[1] = RandomIn(-9.5f, 10.0f);
            transform->scale[0] = kSize / 2.0f;
            transform->scale[1] = kSize / 2.0f;
            auto* text = space.GetStore<Components::Graphics::TextSpriteComponent>().Get(component);
            text->text = TextOf(i);
            text->colour = {RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), RandomIn(0.0f, 1.0f), 1.0f};
        }
        double ms = Time(
            [&]
            {
                graphics.Clear();
                graphics.Update(game, space, 1.0 / 60.0, 0.0, 0.0);
                graphics.SwapBuffers();
            });
        space.destroyRequested = true;
        game.rootSpace.DestroyMarkedSpaces(game);
        return ms;
    }

    // The same quads built once into a static buffer and drawn with a single call per frame, with the
    // program (and texture) the components use.
    double SingleDraw(const std::vector<Placed>& placed, const std::shared_ptr<Graphics::Bitmap>& image)
    {
        using namespace Graphics;
        Shaders::RenderProgram& program = image != nullptr ? graphics.textureProgram : graphics.debugProgram;
        std::vector<QuadBatch::Vertex> vertices;
        std::vector<uint32_t> indices;
        for (const Placed& p : placed)
        {
            QuadTransform t =
                QuadTransform::Make(p.position, p.rotation * 57.29578f, {kSize, kSize}, {0.5f, -0.5f});
            const uint32_t first = static_cast<uint32_t>(vertices.size());
            const float corners[4][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, -1, 1, 1}, {0, -1, 0, 1}};
            for (const auto& c : corners)
            {
                vec2 w = t.Apply(c[0], c[1]);
                vertices.push_back({w.x, w.y, c[2], c[3], p.colour.x, p.colour.y, p.colour.z, p.colour.w});
            }
            indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
        }
        GLuint buffers[2] = {0, 0};
        glGenBuffers(2, buffers);
        graphics.UseProgram(program);
        if (image != nullptr && image->texture == 0)
            graphics.UploadTexture(image);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadBatch::Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(QuadBatch::Vertex);
        glVertexAttribPointer(program.positionAttribute, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        if (program.uvAttribute >= 0)
            glVertexAttribPointer(static_cast<GLuint>(program.uvAttribute), 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(QuadBatch::Vertex, u)));
        glVertexAttribPointer(static_cast<GLuint>(program.colourAttribute), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadBatch::Vertex, r)));
        if (image != nullptr)
            glBindTexture(GL_TEXTURE_2D, image->texture);
        double ms = Time(
            [&]
            {
                graphics.Clear();
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
                graphics.SwapBuffers();
            });
        glDeleteBuffers(2, buffers);
        return ms;
    }

    Window window;
    Core::Game game;
    Graphics::GraphicsSystem graphics;
};
} // namespace DrawScene
