// Creates, looks up and destroys game objects with a Transform each and prints the time per operation.
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double NanosecondsPer(Clock::time_point start, size_t operations)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(operations);
}

// One round over `count` objects; prints nanoseconds per create, lookup and destroy.
void Round(Core::Game& game, size_t count)
{
    Space& space = *game.rootSpace.CreateChildSpace();
    std::vector<GameObjectHandle> handles;
    handles.reserve(count);

    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < count; ++i)
    {
        GameObjectHandle handle = space.GetObjectFactory().Create();
        handle.Get().AddComponent(Components::Transform);
        handles.push_back(handle);
    }
    double create = NanosecondsPer(start, count);

    // Lookups in a scattered order, through the object and then its Transform.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] =
            (static_cast<size_t>(Platform::Rand()) << 15 | static_cast<size_t>(Platform::Rand())) % count;
    auto& transforms = space.GetStore<Components::TransformComponent>();
    size_t found = 0;
    const size_t lookups = 10 * count;
    start = Clock::now();
    for (size_t i = 0; i < lookups; ++i)
    {
        const GameObjectHandle& handle = handles[order[i % count]];
        if (transforms.Get(handle.Get().GetTransform()) != nullptr)
            ++found;
    }
    double scattered = NanosecondsPer(start, lookups);

    start = Clock::now();
    for (size_t i = 0; i < lookups; ++i)
    {
        const GameObjectHandle& handle = handles[i % count];
        if (transforms.Get(handle.Get().GetTransform()) != nullptr)
            ++found;
    }
    double inOrder = NanosecondsPer(start, lookups);

    start = Clock::now();
    for (const GameObjectHandle& handle : handles)
        handle.Get().Destroy();
    space.DeleteDestroyedObjects(game);
    double destroy = NanosecondsPer(start, count);

    std::printf("%8zu objects: create+Transform %7.1f ns, lookup in order %6.1f ns, scattered %6.1f ns, "
                "destroy+sweep %7.1f ns (found %zu)\n",
                count, create, inOrder, scattered, destroy, found);
    space.DestroyNow(game);
}
} // namespace

int main()
{
    Platform::SeedRandom(1);
    Core::Game game(nullptr, Core::GameSettings{});
    // Lookups in order stay flat from small to large counts (constant time); scattered ones grow only
    // with cache misses once the objects no longer fit the caches.
    for (size_t count : {1000, 10000, 100000})
        Round(game, count);
    return 0;
}
