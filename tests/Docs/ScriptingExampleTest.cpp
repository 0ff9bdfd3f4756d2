// The example game of docs/Scripting.md, taken from the reference's own text: its files, written into a
// Data folder with the engine's shaders and font, run as a game without an error or a warning, and its
// best count comes back from the save file at the next start.
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The indented blocks of the section whose first line is a comment naming a level or a script
// ("-- Levels/Start.lvl: ..."), by that path, without the indent.
std::map<std::string, std::string> ExampleFiles(const std::string& path, const std::string& section)
{
    std::ifstream file(path);
    std::map<std::string, std::string> files;
    static const std::regex kFirstLine("-- ((Levels|Scripts)/[^: ]+):.*");
    std::string line, current, pending;
    bool inSection = false, inBlock = false, previousBlank = true;
    while (std::getline(file, line))
    {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## " + section;
        const bool indented = line.rfind("    ", 0) == 0;
        if (inBlock && !indented && !line.empty())
            inBlock = false;
        std::smatch match;
        const std::string text = indented ? line.substr(4) : line;
        if (inSection && !inBlock && indented && previousBlank && std::regex_match(text, match, kFirstLine))
        {
            inBlock = true;
            current = match[1].str();
            files[current].clear();
            pending.clear();
        }
        if (inBlock)
        {
            // Blank lines inside a block belong to it; those after its last line do not.
            if (line.empty())
                pending += "\n";
            else
            {
                files[current] += pending + text + "\n";
                pending.clear();
            }
        }
        previousBlank = line.empty();
    }
    return files;
}
} // namespace

TEST(ScriptingExample, RunsAsWrittenAndKeepsItsBest)
{
    const fs::path source(QS_SOURCE_DIR);
    const std::map<std::string, std::string> files =
        ExampleFiles((source / "docs/Scripting.md").string(), "Writing a game of your own");
    ASSERT_EQ(files.size(), 2u) << "one level and one script";
    ASSERT_EQ(files.count("Levels/Start.lvl"), 1u);

    TestSupport::TempDirectory folder;
    for (const auto& [path, content] : files)
        folder.Write("Data/" + path, content);
    fs::copy(source / "Data/Shaders", folder.Path() / "Data/Shaders", fs::copy_options::recursive);
    fs::create_directories(folder.Path() / "Data/Fonts");
    fs::copy_file(source / "Data/Fonts/font.png", folder.Path() / "Data/Fonts/font.png");

    const std::vector<std::string> game = {QS_GAME_EXECUTABLE, "--fullscreen", "n", "--width", "640",
                                           "--height",         "480"};
    const std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen",
                                                  "XDG_DATA_HOME=" + folder.Path().string()};
    // Ended once the first bounce has been saved, and at the next start once the script has begun.
    TestSupport::ProcessResult first = TestSupport::RunProcess(game, folder.Path().string(), environment, 200,
                                                               15, 60000, 1, "Saving (bounceBest)...");
    EXPECT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_NE(first.output.find("Bounce: best so far 0\n"), std::string::npos) << first.output;
    for (const std::string* text : {&first.output, &first.errors})
    {
        EXPECT_EQ(text->find("[Error]"), std::string::npos) << *text;
        EXPECT_EQ(text->find("[Warning]"), std::string::npos) << *text;
    }
    std::ifstream save(folder.Path() / "Marwick/Quellstorm/Save.lua");
    const std::string saved((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("[\"bounceBest\"]="), std::string::npos) << saved;
    EXPECT_EQ(saved.find("[\"best\"]"), std::string::npos) << "the bundled game's key: " << saved;

    TestSupport::ProcessResult second = TestSupport::RunProcess(game, folder.Path().string(), environment,
                                                                200, 15, 60000, 1, "Bounce: best so far");
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(second.output.find("Bounce: best so far "), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("Bounce: best so far 0\n"), std::string::npos) << second.output;
}
