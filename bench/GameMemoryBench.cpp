// Runs the bundled game headless (SDL's offscreen driver unless a driver is chosen) for 30 seconds, or
// the seconds given, and prints its resident memory and frames per second once a second, then the last
// second's memory against the first.
#include "Core/Game.h"
#include "Core/GameSettings.h"
#include "Core/Window.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// VmRSS of this process in kilobytes.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::filesystem::current_path(QS_SOURCE_DIR);

    Core::GameSettings settings;
    Window window = Window::Create(settings.width, settings.height, false);
    Core::Game game(&window, settings);

    std::thread sampler(
        [&game, seconds]
        {
            long first = -1;
            long last = -1;
            uint64_t frames = 0;
            std::printf("second  resident MB   fps\n");
            auto start = std::chrono::steady_clock::now();
            for (int second = 1; second <= seconds; ++second)
            {
                std::this_thread::sleep_until(start + std::chrono::seconds(second));
                // Read while the loop thread counts: a relaxed load of an aligned word, good enough here.
                uint64_t now = __atomic_load_n(&game.frameCount, __ATOMIC_RELAXED);
                last = ResidentKilobytes();
                if (first < 0)
                    first = last;
                std::printf("%6d  %11.1f  %6llu\n", second, static_cast<double>(last) / 1024.0,
                            static_cast<unsigned long long>(now - frames));
                std::fflush(stdout);
                frames = now;
            }
            std::printf("frames per second (mean): %.0f\n", static_cast<double>(frames) / seconds);
            std::printf("resident memory, last second / first second (goal: within 2x): %.2f\n",
                        static_cast<double>(last) / static_cast<double>(first));
            std::fflush(stdout);
            // The game's own quit path, as a terminal's Ctrl+C takes it.
            std::raise(SIGINT);
        });
    game.Run();
    sampler.join();
    return 0;
}
