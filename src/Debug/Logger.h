#pragma once

#include "Debug/Exception.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Debug
{
// A level is a single bit; a mask is an OR of them.
using LogLevel = int32_t;
namespace Level
{
constexpr LogLevel Debug = 1;
constexpr LogLevel Info = 2;
constexpr LogLevel Warning = 4;
constexpr LogLevel Error = 8;
constexpr LogLevel Fatal = 16;
} // namespace Level

using LogListener = void (*)(const std::string& category, int32_t level, const std::string& message);

// The level's name in a log line: "Debug" ... "Fatal", or "Unknown".
const char* LevelName(LogLevel level);

class Logger
{
public:
    // Attaches the two console listeners: ConsoleOut for 7, ConsoleErr for 24.
    Logger();

    // Appends the listener to the list of each level bit in the mask.
    void Attach(LogListener listener, int32_t mask);
    // Calls the listeners of a single-bit level; any other level is reported instead.
    void Log(const std::string& category, int32_t level, const std::string& message);

    // Gives the exception's text to every Fatal listener, then throws it.
    template <class E> [[noreturn]] void Fatal(const std::string& category, const std::string& message)
    {
        E exception(message);
        auto found = listeners.find(Level::Fatal);
        if (found != listeners.end())
        {
            for (LogListener listener : found->second)
                listener(category, Level::Fatal, ExceptionToString(exception));
        }
        throw exception;
    }

    // "[" local date and time "] [" category "] [" level name "]: "
    static void WritePrefix(std::ostream& out, const std::string& category, int32_t level);
    static void ConsoleOut(const std::string& category, int32_t level, const std::string& message);
    static void ConsoleErr(const std::string& category, int32_t level, const std::string& message);

private:
    std::map<int32_t, std::vector<LogListener>> listeners;
};

// The process-wide logger.
Logger& GetLogger();

void LogMessage(const std::string& category, LogLevel level, std::string_view text);
void LogError(const std::string& category, std::string_view text);
[[noreturn]] void FatalError(const std::string& category, std::string_view text);
} // namespace Debug
