/*
 * Routes log messages to listeners kept in one list per level. Attach spreads a listener over the
 * levels of its mask, and Log looks up the list of one level and calls it in order of attachment.
 * The free functions all go through the one logger from GetLogger, whose constructor attaches the
 * console listeners, so output works from the first call.
 */
#include "Debug/Logger.h"

#include "Platform/Console.h"

#include <ctime>
#include <iostream>

namespace Debug
{
namespace
{
constexpr LogLevel kLevels[] = {Level::Debug, Level::Info, Level::Warning, Level::Error, Level::Fatal};

// Compares for equality with each level, so 0, a combination such as 3 and an unknown bit such as
// 32 all fail.
bool IsSingleLevel(int32_t level)
{
    for (LogLevel valid : kLevels)
    {
        if (level == valid)
            return true;
    }
    return false;
}

int AttributeOf(int32_t level)
{
    switch (level)
    {
    case Level::Debug:
        return 7;
    case Level::Info:
        return 15;
    case Level::Warning:
        return 14;
    case Level::Error:
        return 12;
    case Level::Fatal:
        return 13;
    default:
        return -1;
    }
}

// Created before the entry point runs, so that everything may log from static initialisation on.
Logger& globalLogger = GetLogger();
} // namespace

const char* LevelName(LogLevel level)
{
    switch (level)
    {
    case Level::Debug:
        return "Debug";
    case Level::Info:
        return "Info";
    case Level::Warning:
        return "Warning";
    case Level::Error:
        return "Error";
    case Level::Fatal:
        return "Fatal";
    default:
        return "Unknown";
    }
}

Logger::Logger()
{
    Attach(&Logger::ConsoleOut, Level::Debug | Level::Info | Level::Warning);
    Attach(&Logger::ConsoleErr, Level::Error | Level::Fatal);
}

void Logger::Attach(LogListener listener, int32_t mask)
{
    // 31 is the OR of the five levels. A mask of 32 leaves nothing and is refused, while 40 (32 +
    // 8) still attaches to Error.
    if ((mask & 31) == 0)
    {
        Log("Logger", Level::Warning, "No valid level selected for attaching. No action taken.");
        return;
    }
    for (LogLevel level : kLevels)
    {
        // The index creates the list on first use. Duplicates are not filtered: a listener
        // attached twice is called twice.
        if ((mask & level) != 0)
            listeners[level].push_back(listener);
    }
}

void Logger::Log(const std::string& category, int32_t level, const std::string& message)
{
    if (!IsSingleLevel(level))
    {
        // This nested call cannot recurse further, because Error is a single level. The original
        // text is kept inside the report.
        Log("Logger", Level::Error,
            "Security Level can not be more than 1 level. Message:[" + category + "]: [UNKNOWN]: " + message);
        return;
    }
    auto found = listeners.find(level);
    if (found == listeners.end())
        return;
    // Walks the live list, so a listener must not attach another one to the same level: the append
    // could move the list during the loop.
    for (LogListener listener : found->second)
        listener(category, level, message);
}

void Logger::WritePrefix(std::ostream& out, const std::string& category, int32_t level)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256];
    // A result of 0 leaves the buffer's content unspecified, so it is made an empty string before
    // printing.
    if (std::strftime(buffer, sizeof buffer, "%x %X", &local) == 0)
        buffer[0] = '\0';
    out << "[" << buffer << "] [" << category << "] [" << LevelName(level) << "]: ";
}

void Logger::ConsoleOut(const std::string& category, int32_t level, const std::string& message)
{
    if (level == Level::Debug || level == Level::Info || level == Level::Warning)
        Platform::SetConsoleTextAttribute(Platform::ConsoleStream::Out, AttributeOf(level));
    WritePrefix(std::cout, category, level);
    std::cout << message;
    Platform::ResetConsoleTextAttribute(Platform::ConsoleStream::Out);
    std::cout << std::endl;
}

void Logger::ConsoleErr(const std::string& category, int32_t level, const std::string& message)
{
    // The colour goes into the stream that carries the line, so a redirected standard output gets
    // nothing from an Error line.
    if (level == Level::Error || level == Level::Fatal)
        Platform::SetConsoleTextAttribute(Platform::ConsoleStream::Err, AttributeOf(level));
    WritePrefix(std::cerr, category, level);
    std::cerr << message;
    Platform::ResetConsoleTextAttribute(Platform::ConsoleStream::Err);
    std::cerr << std::endl;
}

Logger& GetLogger()
{
    // Built on the first call, whichever static initialiser or function makes it, so callers don't
    // depend on initialisation order between source files.
    static Logger logger;
    return logger;
}

void LogMessage(const std::string& category, LogLevel level, std::string_view text)
{
    GetLogger().Log(category, level, std::string(text));
}

void LogError(const std::string& category, std::string_view text)
{
    GetLogger().Log(category, Level::Error, std::string(text));
}

void FatalError(const std::string& category, std::string_view text)
{
    GetLogger().Fatal<Exception>(category, std::string(text));
}
} // namespace Debug
