#pragma once

#include "Core/GameSettings.h"

#include <string>

namespace Core
{
// Applies the options of the command line to the settings, in order.
void ParseCommandLine(int argc, char** argv, GameSettings& settings);
// "Unrecognised command line option: " followed by the name.
std::string MakeUnrecognisedOptionMessage(const char* name);
// The text that --help prints (without the final line end).
const std::string& HelpText();
} // namespace Core
