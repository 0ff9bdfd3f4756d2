/*
 * Copies the shaders and the font from the source tree at QS_SOURCE_DIR into a data folder,
 * creating the target folders and replacing files already there.
 */
#include "Support/ShaderFiles.h"

namespace TestSupport
{
void CopyShaders(const std::filesystem::path& dataFolder)
{
    std::filesystem::path target = dataFolder / "Shaders";
    std::filesystem::create_directories(target);
    // Without the recursive flag, copy does nothing for a directory when another option is set.
    std::filesystem::copy(std::filesystem::path(QS_SOURCE_DIR) / "Data" / "Shaders", target,
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
}

void CopyFont(const std::filesystem::path& dataFolder)
{
    std::filesystem::path target = dataFolder / "Fonts";
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(std::filesystem::path(QS_SOURCE_DIR) / "Data" / "Fonts" / "font.png",
                               target / "font.png", std::filesystem::copy_options::overwrite_existing);
}
} // namespace TestSupport
