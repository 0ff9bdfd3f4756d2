// Loads a level of 10,000 objects built from archetype files and prints the time of each load, first
// with every object reading and compiling its archetype file again, then with the chunk cache.
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Objects/ChunkCache.h"
#include "Objects/Space.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Creates missing parent folders first, since an output stream does not create them. The temporary
// stream closes at the end of its statement, so the text is on file before a load can ask for it.
void Write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}
} // namespace

int main()
{
    constexpr int kObjects = 10000;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qs-level-bench-" + std::to_string(getpid()));
    Write(folder / "Archetypes/Thing.arch", "return { Name = 'Thing', Transform = { Position = { 1, 2 }, "
                                            "Scale = { 0.5, 0.5 }, Rotation = 0.25 } }\n");
    // Each Pair brings one Thing as its child, so one level entry stands for two objects: 5,000
    // entries make the 10,000 of kObjects.
    Write(folder / "Archetypes/Pair.arch",
          "return { Name = 'Pair', Transform = {}, Children = { 'Archetypes/Thing.arch' } }\n");
    std::string level = "return {\n";
    for (int i = 0; i < kObjects / 2; ++i)
        level += "  'Archetypes/Pair.arch',\n";
    level += "}\n";
    Write(folder / "Levels/Big.lvl", level);
    // The level and archetype paths are relative, so the process has to be in this folder before
    // the first load.
    std::filesystem::current_path(folder);

    Core::GameSettings settings;
    Core::Game game(nullptr, settings);
    game.lua.Initialize(nullptr);
    game.RegisterScriptTypes();
    game.systems.push_back(&game.lua);
    game.rootSpace.levelPath = "Levels/Big.lvl";

    double best[2] = {0.0, 0.0}; // microseconds per object, without and with the cache
    for (int cached = 0; cached < 2; ++cached)
    {
        // Pass 0 runs with the cache off and pass 1 with it on; the same number indexes `best`.
        ChunkCache::enabled = cached == 1;
        for (int round = 0; round < 3; ++round)
        {
            auto start = std::chrono::steady_clock::now();
            bool loaded = game.rootSpace.LoadLevel(game);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            uint32_t count = game.rootSpace.GetObjectFactory().Count();
            // Divides by the factory's own count rather than kObjects. For example, 0.05 s over
            // 10,000 objects gives 5 us each.
            double perObject = seconds * 1e6 / static_cast<double>(count);
            std::printf("%s load %d: %s, %u objects in %.1f ms (%.1f us per object)\n",
                        cached ? "cached  " : "uncached", round + 1, loaded ? "ok" : "FAILED", count,
                        seconds * 1e3, perObject);
            // Round 0 sets the value outright: a minimum taken against the initial 0.0 would stay
            // 0.
            best[cached] = round == 0 ? perObject : std::min(best[cached], perObject);
        }
    }
    std::printf("best per object: uncached %.2f us, cached %.2f us, speed-up %.2fx (goal: at least 3x)\n",
                best[0], best[1], best[0] / best[1]);
    game.rootSpace.DestroyNow(game);
    game.lua.Shutdown();
    // Steps out of the folder before deleting it, because some systems refuse to remove the
    // current directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
