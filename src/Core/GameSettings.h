#pragma once

#include <cstdint>
#include <string>

namespace Core
{
enum ReplayMode : int32_t
{
    ReplayOff = 0,
    ReplayRecord = 1,
    ReplayPlay = 2
};

// Everything the command line configures; a plain value the game keeps a copy of.
struct GameSettings
{
    std::string level = "Levels/Start.lvl"; // relative to the data folder
    std::string demoFile;                   // relative to the starting directory
    ReplayMode replayMode = ReplayOff;
    int32_t width = 1366; // initial outer window width, pixels
    int32_t height = 768; // initial outer window height, pixels
    bool multithreaded = true;
    bool fullscreen = true;
    bool pumpMessages = true; // no option: the game always pumps window messages
    bool debugKeys = false;   // F1, F4 and F5
    bool vsync = true;
};
} // namespace Core
