/*
 * Checks how command line arguments become game settings, from option names and number parsing to
 * warnings, the random seed and the help text. Most tests pass their arguments through one helper,
 * which builds an argument array like the one main receives and returns freshly filled settings.
 * Two effects lie outside those settings: warnings go to the log, and a seed changes the shared
 * random generator. A help option ends the process, so it runs as a death test.
 */
#include "Core/CommandLine.h"
#include "Debug/Logger.h"
#include "Platform/Random.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Core::GameSettings Parse(std::vector<std::string> args)
{
    // The first entry stands for the program name, so the options begin at index 1 as in a real
    // start.
    args.insert(args.begin(), "quellstorm");
    // The pointers refer to the strings in args, so they are collected only after the insert,
    // which may move the strings. The closing null pointer is not part of the count passed on.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Core::GameSettings settings;
    Core::ParseCommandLine(static_cast<int>(args.size()), argv.data(), settings);
    return settings;
}
} // namespace

TEST(CommandLine, Defaults)
{
    Core::GameSettings s = Parse({});
    EXPECT_EQ(s.level, "Levels/Start.lvl");
    EXPECT_EQ(s.demoFile, "");
    EXPECT_EQ(s.replayMode, Core::ReplayOff);
    EXPECT_EQ(s.width, 1366);
    EXPECT_EQ(s.height, 768);
    EXPECT_TRUE(s.multithreaded);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.pumpMessages);
    EXPECT_FALSE(s.debugKeys);
    EXPECT_TRUE(s.vsync);
}

TEST(CommandLine, OptionsAndValues)
{
    struct Case
    {
        std::vector<std::string> args;
        int width;
        bool fullscreen;
        bool debugKeys;
    };
    // One slash may come before the dashes but not after them, so "-/width" is not recognised.
    // Option names ignore case, but yes/no values do not: "Y" turns fullscreen off. Numbers may
    // start with spaces and a sign and stop at the first other character, so "  -12abc" gives -12;
    // text without digits gives 0, and values out of range stop at the int limits.
    const Case cases[] = {
        {{"-WIDTH", "800"}, 800, true, false},
        {{"/--width", "801"}, 801, true, false},
        {{"width", "802"}, 802, true, false},
        {{"--width", "  -12abc"}, -12, true, false},
        {{"--width", "abc"}, 0, true, false},
        {{"--width", "99999999999999999999"}, 2147483647, true, false},
        {{"--width", "-99999999999999999999"}, -2147483647 - 1, true, false},
        {{"--Fullscreen", "n"}, 1366, false, false},
        {{"--fullscreen", "Y"}, 1366, false, false},
        {{"--fullscreen", "yes"}, 1366, true, false},
        {{"--fullscreen", "n", "--fullscreen", "1"}, 1366, true, false},
        {{"--fullscreen", ""}, 1366, false, false},
        {{"--debug-keys", "y"}, 1366, true, true},
        {{"--RESETKEYS", "1"}, 1366, true, true},
        {{"-/width", "5"}, 1366, true, false},
    };
    for (const Case& c : cases)
    {
        Core::GameSettings s = Parse(c.args);
        EXPECT_EQ(s.width, c.width) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(s.fullscreen, c.fullscreen) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(s.debugKeys, c.debugKeys) << c.args[0];
    }
}

TEST(CommandLine, DemoOptionsLastOneWins)
{
    Core::GameSettings s = Parse({"--record-demo", "a.txt", "--play", "b.txt"});
    EXPECT_EQ(s.replayMode, Core::ReplayPlay);
    EXPECT_EQ(s.demoFile, "b.txt");
    s = Parse({"--playdemo", "x", "--recorddemo", "y"});
    EXPECT_EQ(s.replayMode, Core::ReplayRecord);
    EXPECT_EQ(s.demoFile, "y");
    s = Parse({"--level", "Levels/Other.LVL", "--multithreaded", "n", "--vsync", "0"});
    EXPECT_EQ(s.level, "Levels/Other.LVL");
    EXPECT_FALSE(s.multithreaded);
    EXPECT_FALSE(s.vsync);
}

TEST(CommandLine, UnrecognisedOptionsWarnPerArgument)
{
    TestSupport::LogCapture log;
    // An unknown option takes no value, so its "3" gets a warning of its own. The message shows
    // the name without dashes and with ASCII letters in lower case.
    Parse({"--foo", "3", "--Caf\xC3\x89", "--Width", "700"});
    EXPECT_TRUE(log.Contains("Command Line", Debug::Level::Warning, "Unrecognised command line option: foo"));
    EXPECT_TRUE(log.Contains("Command Line", Debug::Level::Warning, "Unrecognised command line option: 3"));
    // Bytes outside ASCII are kept as they are.
    EXPECT_TRUE(
        log.Contains("Command Line", Debug::Level::Warning, "Unrecognised command line option: caf\xC3\x89"));
    EXPECT_EQ(Core::MakeUnrecognisedOptionMessage("x"), "Unrecognised command line option: x");
}

TEST(CommandLine, ValueOptionGivenLastChangesNothing)
{
    TestSupport::LogCapture log;
    Core::GameSettings s = Parse({"--width"});
    EXPECT_EQ(s.width, 1366);
    EXPECT_TRUE(log.Contains("Command Line", Debug::Level::Warning, "width"));
    s = Parse({"--level"});
    EXPECT_EQ(s.level, "Levels/Start.lvl");
}

TEST(CommandLine, SeedGivesARepeatableSequence)
{
    Parse({"--seed", "42"});
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Platform::Rand());
    // Another seed in between makes sure that the repeated numbers come from the option and not
    // from leftover state.
    Platform::SeedRandom(7);
    Parse({"--seed", "42"});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Platform::Rand(), first[i]);
    // The Windows runtime's sequence for seed 42.
    Parse({"--seed", "42"});
    EXPECT_EQ(Platform::Rand(), 175);
    EXPECT_EQ(Platform::Rand(), 400);
}

TEST(CommandLine, HelpTextIsExact)
{
    const std::string& help = Core::HelpText();
    // The exact length catches changes in help lines that the searches below do not cover, so an
    // edit of the text needs a new number here.
    EXPECT_EQ(help.size(), 627u);
    EXPECT_EQ(help.rfind("Options:\n  help                   - prints this help screen\n", 0), 0u);
    EXPECT_NE(help.find("\n  reset-keys <y/n>       - if f4, and f5 debug reset keys enabled \n"),
              std::string::npos);
    EXPECT_NE(help.find("\n  record <demo filename> - record a demo to the filename\n"), std::string::npos);
    const std::string last = "\n  vsync <y/n>            - whether to use vsync or not";
    EXPECT_EQ(help.substr(help.size() - last.size()), last);
}

TEST(CommandLine, HelpPrintsAndExitsZero)
{
    for (const char* option : {"/?", "--help", "-h", "commands", "--LIST"})
    {
        // The exit happens in a child process, so the test itself goes on. The empty pattern
        // accepts any error output.
        EXPECT_EXIT(Parse({option, "--width", "5"}), ::testing::ExitedWithCode(0), "") << option;
    }
}
