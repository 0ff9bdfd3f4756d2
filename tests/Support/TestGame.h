#pragma once

#include "Core/GameSettings.h"
#include "Support/TempDirectory.h"

namespace TestSupport
{
// Settings for a game run inside a test: the loop on the calling thread, windowed, no vertical sync.
Core::GameSettings SingleThreadedSettings();

// A temporary folder holding a Data folder with an empty start level and the shaders, entered for the
// scope.
struct GameDataFolder
{
    GameDataFolder();
    TempDirectory folder;
    ScopedWorkingDirectory cwd;
};
} // namespace TestSupport
