#pragma once

#include <filesystem>

namespace TestSupport
{
// Copies the game's shader files into <dataFolder>/Shaders.
void CopyShaders(const std::filesystem::path& dataFolder);
// Copies the game's bitmap font into <dataFolder>/Fonts.
void CopyFont(const std::filesystem::path& dataFolder);
} // namespace TestSupport
