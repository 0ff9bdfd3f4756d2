/*
 * Turns the program's arguments into settings. ParseCommandLine walks them from left to right: it
 * strips the prefix, lower-cases the name, finds it through Lookup, and reads the argument that
 * follows as a yes/no value, a number or plain text. A later option overrides an earlier one of
 * the same kind. Results go into the settings object, except that the seed goes straight to the
 * random generator and help ends the program. Unknown names and missing values only produce a
 * warning.
 */
#include "Core/CommandLine.h"

#include "Debug/Logger.h"
#include "Platform/Random.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Core
{
namespace
{
const char* const kCategory = "Command Line";

std::string BuildHelpText()
{
    struct Line
    {
        const char* option;
        const char* description;
    };
    static const Line lines[] = {
        {"help", "prints this help screen"},
        {"width <number>", "initial window width"},
        {"height <number>", "initial window height"},
        {"fullscreen <y/n>", "initially start in fullscreen"},
        {"reset-keys <y/n>", "if f4, and f5 debug reset keys enabled "},
        {"level <filename>", "default level to load (relative to data folder)"},
        {"multithreaded <y/n>", "run in multithreaded mode"},
        {"record <demo filename>", "record a demo to the filename"},
        {"play <demo filename>", "play a demo from the filename"},
        {"seed <number>", "the random seed to use"},
        {"vsync <y/n>", "whether to use vsync or not"},
    };
    std::string text = "Options:";
    for (const Line& line : lines)
    {
        std::string column = line.option;
        // Pads the options to one column. The longest, "record <demo filename>", has 22
        // characters, so one space is left before the dash; an option of more than 23 would be cut
        // off.
        column.resize(23, ' ');
        text += "\n  " + column + "- " + line.description;
    }
    return text;
}

// Only the first character counts: "yes" and "1" give true, and anything else, an empty string
// included, gives false.
bool ParseYesNo(const char* value)
{
    return value[0] == '1' || value[0] == 'y';
}

// atoi's reading (white space, sign, digits up to the first other character, none gives 0), with
// values outside the 32-bit range saturating instead of being undefined.
int32_t ParseNumber(const char* value)
{
    errno = 0;
    // strtoll itself saturates at the ends of long long, so a number too long even for that still
    // reaches the right limit below: 3000000000 gives 2147483647.
    long long parsed = std::strtoll(value, nullptr, 10);
    if (parsed > INT32_MAX)
        return INT32_MAX;
    if (parsed < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(parsed);
}

// Lower-cases ASCII letters only; other bytes (UTF-8 sequences included) stay as they are.
void LowerCase(std::string& text)
{
    for (char& c : text)
    {
        // A plain range test does not depend on the locale that main sets before parsing, and is
        // defined for negative char values, unlike tolower.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

enum class Option
{
    Unknown,
    Help,
    Width,
    Height,
    Fullscreen,
    DebugKeys,
    Level,
    Multithreaded,
    Seed,
    VSync,
    Record,
    Play
};

// Compares whole names exactly, so the caller lower-cases them first, and an abbreviation such as
// "wid" gives Unknown.
Option Lookup(const std::string& name)
{
    static const struct
    {
        const char* name;
        Option option;
    } table[] = {
        {"help", Option::Help},
        {"h", Option::Help},
        {"commands", Option::Help},
        {"list", Option::Help},
        {"?", Option::Help},
        {"width", Option::Width},
        {"height", Option::Height},
        {"fullscreen", Option::Fullscreen},
        {"reset-keys", Option::DebugKeys},
        {"resetkeys", Option::DebugKeys},
        {"debug-keys", Option::DebugKeys},
        {"debugkeys", Option::DebugKeys},
        {"level", Option::Level},
        {"multithreaded", Option::Multithreaded},
        {"seed", Option::Seed},
        {"vsync", Option::VSync},
        {"record", Option::Record},
        {"record-demo", Option::Record},
        {"recorddemo", Option::Record},
        {"play", Option::Play},
        {"play-demo", Option::Play},
        {"playdemo", Option::Play},
    };
    for (const auto& entry : table)
    {
        if (name == entry.name)
            return entry.option;
    }
    return Option::Unknown;
}
} // namespace

const std::string& HelpText()
{
    static const std::string text = BuildHelpText();
    return text;
}

std::string MakeUnrecognisedOptionMessage(const char* name)
{
    return std::string("Unrecognised command line option: ") + name;
}

void ParseCommandLine(int argc, char** argv, GameSettings& settings)
{
    if (argc < 2)
        return;
    for (int i = 1; i < argc;)
    {
        const char* raw = argv[i];
        // Drops one slash and then up to two dashes, so "width", "/width", "-width" and "--width"
        // are the same option, while "---width" keeps a dash and is unknown. An empty argument
        // stops at its terminator.
        if (*raw == '/')
            ++raw;
        if (*raw == '-')
            ++raw;
        if (*raw == '-')
            ++raw;
        std::string name = raw;
        LowerCase(name);

        Option option = Lookup(name);
        if (option == Option::Unknown)
        {
            Debug::GetLogger().Log(kCategory, Debug::Level::Warning,
                                   MakeUnrecognisedOptionMessage(name.c_str()));
            // Steps over the name alone, as it is not known whether a value follows; with "--foo
            // 5" the "5" is then looked up as an option too.
            ++i;
            continue;
        }
        // Handled before the check for a value, so help also works as the last argument.
        if (option == Option::Help)
        {
            std::puts(HelpText().c_str());
            std::fflush(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc)
        {
            // A value option given last: nothing past the arguments is read.
            Debug::GetLogger().Log(kCategory, Debug::Level::Warning,
                                   "Command line option " + name + " has no value; it is ignored");
            ++i;
            continue;
        }
        const char* value = argv[i + 1];
        switch (option)
        {
        case Option::Width:
            settings.width = ParseNumber(value);
            break;
        case Option::Height:
            settings.height = ParseNumber(value);
            break;
        case Option::Fullscreen:
            settings.fullscreen = ParseYesNo(value);
            break;
        case Option::DebugKeys:
            settings.debugKeys = ParseYesNo(value);
            break;
        case Option::Level:
            settings.level = value;
            break;
        case Option::Multithreaded:
            settings.multithreaded = ParseYesNo(value);
            break;
        case Option::Seed:
            // Takes effect at once and replaces the seed main set before parsing. A negative
            // number wraps: -1 becomes the largest unsigned int.
            Platform::SeedRandom(static_cast<unsigned int>(ParseNumber(value)));
            break;
        case Option::VSync:
            settings.vsync = ParseYesNo(value);
            break;
        case Option::Record:
            // Record and play share both fields, so the last of them given decides.
            settings.replayMode = ReplayRecord;
            settings.demoFile = value;
            break;
        case Option::Play:
            settings.replayMode = ReplayPlay;
            settings.demoFile = value;
            break;
        default:
            break;
        }
        i += 2;
    }
}
} // namespace Core
