// Loads a level of 10,000 objects built from archetype files and prints the time of each load.
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Objects/Space.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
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
    Write(folder / "Archetypes/Pair.arch",
          "return { Name = 'Pair', Transform = {}, Children = { 'Archetypes/Thing.arch' } }\n");
    std::string level = "return {\n";
    for (int i = 0; i < kObjects / 2; ++i)
        level += "  'Archetypes/Pair.arch',\n";
    level += "}\n";
    Write(folder / "Levels/Big.lvl", level);
    std::filesystem::current_path(folder);

    Core::GameSettings settings;
    Core::Game game(nullptr, settings);
    game.lua.Initialize(nullptr);
    game.RegisterScriptTypes();
    game.systems.push_back(&game.lua);
    game.rootSpace.levelPath = "Levels/Big.lvl";

    for (int round = 0; round < 3; ++round)
    {
        auto start = std::chrono::steady_clock::now();
        bool loaded = game.rootSpace.LoadLevel(game);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("load %d: %s, %u objects in %.1f ms (%.1f us per object)\n", round + 1,
                    loaded ? "ok" : "FAILED", game.rootSpace.GetObjectFactory().Count(), seconds * 1e3,
                    seconds * 1e6 / static_cast<double>(game.rootSpace.GetObjectFactory().Count()));
    }
    game.rootSpace.DestroyNow(game);
    game.lua.Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
