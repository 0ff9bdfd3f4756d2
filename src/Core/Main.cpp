/*
 * Turns the command line into settings, opens the window and runs the game in it.
 */
#include "Core/CommandLine.h"
#include "Core/Game.h"
#include "Core/GameSettings.h"
#include "Core/Window.h"
#include "Platform/QuitSignals.h"
#include "Platform/Random.h"

#include <clocale>
#include <random>

int main(int argc, char** argv)
{
    // The text conversions need a UTF-8 narrow side; C.UTF-8 stands in where en_US.utf8 is missing.
    if (std::setlocale(LC_ALL, "en_US.utf8") == nullptr)
        std::setlocale(LC_ALL, "C.UTF-8");

    Core::GameSettings settings;
    // Seeded before parsing, so that a seed option replaces the random seed.
    Platform::SeedRandom(std::random_device{}());
    Core::ParseCommandLine(argc, argv, settings);
    Platform::Rand();

    // Smaller sizes are raised: a width of 100 gives 640.
    int width = settings.width < 640 ? 640 : settings.width;
    int height = settings.height < 480 ? 480 : settings.height;
    int result = 0;
    {
        Window window = Window::Create(width, height, settings.fullscreen);
        Platform::EndOnSecondQuitSignal();
        {
            // The inner block destroys the game before the window it points to.
            Core::Game game(&window, settings);
            result = game.Run();
        }
    }
    return result;
}
