// Steps spaces of 250, 1,000 and 4,000 moving circles and prints the time per frame and the pair tests,
// for the all-pairs detection and for the sort and sweep. The peer of both is a bare all-pairs overlap
// count over flat arrays of the same circles, run in the same process: the ratios say what the update
// costs against the pair arithmetic itself.
#include "Components/ColliderComponent.h"
#include "Components/RigidBodyComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Platform::Rand()) / static_cast<float>(Platform::kRandMax);
}

// The peer: every pair's overlap test over flat arrays; returns the overlaps so the loop is kept.
size_t BareAllPairs(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& r)
{
    size_t overlaps = 0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = i + 1; j < n; ++j)
        {
            float dx = x[j] - x[i], dy = y[j] - y[i], s = r[i] + r[j];
            if (!(s * s < dx * dx + dy * dy))
                ++overlaps;
        }
    }
    return overlaps;
}

void Round(Core::Game& game, size_t count, int frames)
{
    Space& space = *game.rootSpace.CreateChildSpace();
    // About one circle per four square units, whatever the count.
    const float half = std::sqrt(static_cast<float>(count));
    for (size_t i = 0; i < count; ++i)
    {
        GameObject& object = space.GetObjectFactory().Create().Get();
        Handle transform = object.AddComponent(Components::Transform);
        auto* placement = space.GetStore<Components::TransformComponent>().Get(transform);
        placement->position[0] = Uniform(-half, half);
        placement->position[1] = Uniform(-half, half);
        Handle body = object.AddComponent(Components::RigidBody);
        space.GetStore<Components::RigidBodyComponent>().Get(body)->velocity = {Uniform(-2, 2),
                                                                                Uniform(-2, 2)};
        object.AddComponent(Components::Collider);
    }

    const double dt = 1.0 / 60.0;
    double perFrame[2] = {0.0, 0.0};
    uint64_t pairs[2] = {0, 0};
    for (int path = 0; path < 2; ++path)
    {
        game.physics.broadPhase = path == 1;
        game.physics.Update(game, space, dt, 0.0, 0.0); // warm-up
        Clock::time_point start = Clock::now();
        for (int f = 0; f < frames; ++f)
            game.physics.Update(game, space, dt, 0.0, 0.0);
        perFrame[path] = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
        pairs[path] = game.physics.GetPairTestCount();
    }

    std::vector<float> x, y, r;
    auto& transforms = space.GetStore<Components::TransformComponent>();
    for (const Components::ColliderComponent& collider : space.GetStore<Components::ColliderComponent>())
    {
        const auto* placement = transforms.Get(collider.transform);
        x.push_back(placement->position[0]);
        y.push_back(placement->position[1]);
        r.push_back(collider.radius);
    }
    size_t overlaps = 0;
    Clock::time_point start = Clock::now();
    for (int f = 0; f < frames; ++f)
        overlaps += BareAllPairs(x, y, r);
    double peer = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;

    const char* names[2] = {"all pairs", "sweep"};
    for (int path = 0; path < 2; ++path)
    {
        std::printf("%5zu circles, %-9s: %8.3f ms per frame, %8llu pair tests per frame (%.2f x the peer, "
                    "%.3f x all pairs)\n",
                    count, names[path], perFrame[path], static_cast<unsigned long long>(pairs[path]),
                    perFrame[path] / peer, perFrame[path] / perFrame[0]);
    }
    std::printf("%5zu circles, peer     : %8.3f ms per frame, %zu overlaps\n", count, peer,
                overlaps / static_cast<size_t>(frames));
    space.DestroyNow(game);
}
} // namespace

int main()
{
    Platform::SeedRandom(1);
    Core::Game game(nullptr, Core::GameSettings{});
    // The pair tests grow as n (n - 1) / 2: four times the circles, about sixteen times the frame.
    Round(game, 250, 400);
    Round(game, 1000, 60);
    Round(game, 4000, 8);
    return 0;
}
