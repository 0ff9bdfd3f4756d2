// Steps new spaces of moving circles (one circle per four square units, radius 0.5, random
// velocities of up to 2 per axis, the default drag) and prints the median time of one physics update
// over the first second (60 frames), with the sort and sweep and with the all-pairs detection. The
// limit, run in the same process on the same circles, is a bare sort and sweep over flat arrays: sort
// by x, scan each circle's x band and count the overlaps. The last column is its time over ours (1
// would be as fast as the bare overlap count; the update also integrates, gathers the colliders,
// builds the contacts and responds to them).
//
// Usage: PhysicsBench [count...] (default 250 1000 4000). One row per count:
//   count  sweep ms  all-pairs ms  bare ms  tests  overlaps  bare/ours
// where tests are the sweep's pair tests in its last frame and overlaps the bare count at the start.
#include "Components/ColliderComponent.h"
#include "Components/RigidBodyComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

float Uniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(Platform::Rand()) / static_cast<float>(Platform::kRandMax);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The limit: a plain sort and sweep along x over flat arrays, counting the overlapping pairs.
struct BareEntry
{
    float x;
    unsigned index;
};

size_t BareSortAndSweep(const float* x, const float* y, const float* r, size_t n, BareEntry* entries)
{
    float largest = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        entries[i] = {x[i], static_cast<unsigned>(i)};
        largest = std::max(largest, r[i]);
    }
    std::sort(entries, entries + n, [](const BareEntry& a, const BareEntry& b) { return a.x < b.x; });
    size_t overlaps = 0;
    for (size_t a = 0; a < n; ++a)
    {
        const unsigned i = entries[a].index;
        const float reach = r[i] + largest;
        for (size_t b = a + 1; b < n && entries[b].x - entries[a].x <= reach; ++b)
        {
            const unsigned j = entries[b].index;
            float dx = x[j] - x[i], dy = y[j] - y[i], s = r[i] + r[j];
            if (!(s * s < dx * dx + dy * dy))
                ++overlaps;
        }
    }
    return overlaps;
}

// The median milliseconds of `frames` calls of `step`.
template <typename Step> double MedianMs(int frames, Step step)
{
    std::vector<double> times;
    for (int f = 0; f < frames; ++f)
    {
        Clock::time_point start = Clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

// A new child space of `count` circles at random places with random velocities; the same scene for
// the same seed.
Space& MakeScene(Core::Game& game, size_t count, unsigned seed)
{
    Platform::SeedRandom(seed);
    Space& space = *game.rootSpace.CreateChildSpace();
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
    return space;
}

// The median time of the first `frames` updates of a new scene, on one detection path.
double StepMs(Core::Game& game, size_t count, int frames, bool broadPhase, uint64_t& tests)
{
    Space& space = MakeScene(game, count, 1);
    game.physics.broadPhase = broadPhase;
    const double dt = 1.0 / 60.0;
    const double ms = MedianMs(frames, [&] { game.physics.Update(game, space, dt, 0.0, 0.0); });
    tests = game.physics.GetPairTestCount();
    space.DestroyNow(game);
    return ms;
}

void Round(Core::Game& game, size_t count)
{
    // The first second of motion, where the scene still holds most of its overlaps.
    const int frames = 60;
    uint64_t tests = 0, allTests = 0;
    // A first scene warms the working lists up.
    StepMs(game, count, 2, true, tests);
    const double sweep = StepMs(game, count, frames, true, tests);
    const double allPairs = StepMs(game, count, count > 1000 ? 8 : frames, false, allTests);

    Space& space = MakeScene(game, count, 1);
    std::vector<float> x, y, r;
    auto& transforms = space.GetStore<Components::TransformComponent>();
    for (const Components::ColliderComponent& collider : space.GetStore<Components::ColliderComponent>())
    {
        const auto* placement = transforms.Get(collider.transform);
        x.push_back(placement->position[0]);
        y.push_back(placement->position[1]);
        r.push_back(collider.radius);
    }
    space.DestroyNow(game);
    std::vector<BareEntry> entries(count);
    size_t overlaps = 0;
    const double bare = MedianMs(
        frames, [&] { overlaps = BareSortAndSweep(x.data(), y.data(), r.data(), count, entries.data()); });

    std::printf("%6zu %10.3f %12.3f %9.3f %8llu %8zu %9.2f\n", count, sweep, allPairs, bare,
                static_cast<unsigned long long>(tests), overlaps, bare / sweep);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    Core::Game game(nullptr, Core::GameSettings{});
    std::printf("%6s %10s %12s %9s %8s %8s %9s\n", "count", "sweep ms", "all-pairs ms", "bare ms", "tests",
                "overlaps", "bare/ours");
    if (argc > 1)
    {
        for (int i = 1; i < argc; ++i)
            Round(game, static_cast<size_t>(std::strtoul(argv[i], nullptr, 10)));
    }
    else
    {
        for (size_t count : {250, 1000, 4000})
            Round(game, count);
    }
    return 0;
}
