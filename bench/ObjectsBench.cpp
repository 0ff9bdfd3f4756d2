// Creates, looks up and destroys game objects with a Transform each and prints the time per operation.
// Lookups go through the object's handle and then its Transform's, beside the same two steps through
// std::unordered_map keyed by the handles' values, with values of the same sizes.
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Platform/Random.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The baseline's object: the key of its Transform, padded to the size of a game object.
struct BaselineObject
{
    uint64_t transform = 0;
    std::array<char, sizeof(GameObject) - sizeof(uint64_t)> rest{};
};
using BaselineTransform = std::array<char, sizeof(Components::TransformComponent)>;

// Nanoseconds per operation of one run of the loop.
template <class F> double TimedNanosecondsPer(size_t operations, F& loop)
{
    Clock::time_point start = Clock::now();
    loop();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(operations);
}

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
    auto ourScattered = [&]
    {
        for (size_t i = 0; i < lookups; ++i)
        {
            const GameObjectHandle& handle = handles[order[i % count]];
            if (transforms.Get(handle.Get().GetTransform()) != nullptr)
                ++found;
        }
    };
    auto ourInOrder = [&]
    {
        for (size_t i = 0; i < lookups; ++i)
        {
            const GameObjectHandle& handle = handles[i % count];
            if (transforms.Get(handle.Get().GetTransform()) != nullptr)
                ++found;
        }
    };

    // The baseline: the same objects and Transforms in hash maps keyed by the handles' values.
    std::unordered_map<uint64_t, BaselineObject> objectMap;
    std::unordered_map<uint64_t, BaselineTransform> transformMap;
    for (const GameObjectHandle& handle : handles)
    {
        uint64_t transform = handle.Get().GetTransform().Value();
        objectMap[handle.handle.Value()].transform = transform;
        transformMap[transform] = BaselineTransform{};
    }
    size_t mapFound = 0;
    auto mapScatteredLoop = [&]
    {
        for (size_t i = 0; i < lookups; ++i)
        {
            auto object = objectMap.find(handles[order[i % count]].handle.Value());
            if (object != objectMap.end() &&
                transformMap.find(object->second.transform) != transformMap.end())
                ++mapFound;
        }
    };
    auto mapInOrderLoop = [&]
    {
        for (size_t i = 0; i < lookups; ++i)
        {
            auto object = objectMap.find(handles[i % count].handle.Value());
            if (object != objectMap.end() &&
                transformMap.find(object->second.transform) != transformMap.end())
                ++mapFound;
        }
    };

    // The four take turns, and each keeps its best run: the machine is shared.
    double scattered = 0.0, inOrder = 0.0, mapScattered = 0.0, mapInOrder = 0.0;
    for (int run = 0; run < 7; ++run)
    {
        double a = TimedNanosecondsPer(lookups, ourScattered);
        double b = TimedNanosecondsPer(lookups, mapScatteredLoop);
        double c = TimedNanosecondsPer(lookups, ourInOrder);
        double d = TimedNanosecondsPer(lookups, mapInOrderLoop);
        scattered = run == 0 ? a : std::min(scattered, a);
        mapScattered = run == 0 ? b : std::min(mapScattered, b);
        inOrder = run == 0 ? c : std::min(inOrder, c);
        mapInOrder = run == 0 ? d : std::min(mapInOrder, d);
    }

    start = Clock::now();
    for (const GameObjectHandle& handle : handles)
        handle.Get().Destroy();
    space.DeleteDestroyedObjects(game);
    double destroy = NanosecondsPer(start, count);

    std::printf("%8zu objects: create+Transform %7.1f ns, destroy+sweep %7.1f ns (found %zu, %zu)\n", count,
                create, destroy, found, mapFound);
    std::printf("          lookup in order   %6.1f ns, unordered_map %6.1f ns, ratio %5.2f\n", inOrder,
                mapInOrder, mapInOrder / inOrder);
    std::printf("          lookup scattered  %6.1f ns, unordered_map %6.1f ns, ratio %5.2f (goal: above 1)\n",
                scattered, mapScattered, mapScattered / scattered);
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
