/*
 * Prepares the settings and the data folder for running a game inside a test.
 */
#include "Support/TestGame.h"

#include "Support/ShaderFiles.h"

namespace TestSupport
{
Core::GameSettings SingleThreadedSettings()
{
    Core::GameSettings settings;
    settings.multithreaded = false;
    settings.fullscreen = false;
    settings.vsync = false;
    return settings;
}

namespace
{
const TempDirectory& Filled(const TempDirectory& folder)
{
    folder.Write("Data/Levels/Start.lvl", "return {}\n");
    CopyShaders(folder.Path() / "Data");
    return folder;
}
} // namespace

// folder is declared before cwd, so it can be filled first, and the old working directory is
// restored before the folder is removed.
GameDataFolder::GameDataFolder() : cwd(Filled(folder).Path()) {}
} // namespace TestSupport
