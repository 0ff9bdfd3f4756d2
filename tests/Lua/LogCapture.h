/*
 * Collects logger output into one list that all instances share, so that a test can count or
 * search the lines it caused. Creating an instance empties the list and turns recording on, and
 * destroying it turns recording off. Use one instance at a time, since they share both the list
 * and the switch.
 */
#pragma once

#include "Debug/Logger.h"

#include <string>
#include <vector>

// Records the log lines written while it lives (the logger's own console output goes on).
class LogCapture
{
public:
    struct Line
    {
        std::string category;
        int32_t level;
        std::string message;
    };

    LogCapture()
    {
        // Attached once per process and left attached: a listener added by each instance would
        // record every line several times. Between instances the switch alone keeps Listen quiet.
        static bool attached = false;
        if (!attached)
        {
            Debug::GetLogger().Attach(&LogCapture::Listen, Debug::Level::Debug | Debug::Level::Info |
                                                               Debug::Level::Warning | Debug::Level::Error);
            attached = true;
        }
        Lines().clear();
        active() = true;
    }
    ~LogCapture() { active() = false; }

    // Refers to the shared list, so the next LogCapture to be created empties what this returned.
    const std::vector<Line>& lines() const { return Lines(); }

    // Lines of that level and category whose message contains the text.
    int Count(int32_t level, const std::string& category, const std::string& text) const
    {
        int count = 0;
        for (const Line& line : Lines())
        {
            if (line.level == level && line.category == category &&
                line.message.find(text) != std::string::npos)
                ++count;
        }
        return count;
    }
    // The first matching message, or an empty text.
    std::string Find(int32_t level, const std::string& category, const std::string& text) const
    {
        for (const Line& line : Lines())
        {
            if (line.level == level && line.category == category &&
                line.message.find(text) != std::string::npos)
                return line.message;
        }
        return {};
    }
    int CountLevel(int32_t level) const
    {
        int count = 0;
        for (const Line& line : Lines())
            count += line.level == level ? 1 : 0;
        return count;
    }

private:
    // A local static is built on first use, so it exists before the first line arrives.
    static std::vector<Line>& Lines()
    {
        static std::vector<Line> lines;
        return lines;
    }
    static bool& active()
    {
        static bool value = false;
        return value;
    }
    static void Listen(const std::string& category, int32_t level, const std::string& message)
    {
        if (active())
            Lines().push_back(Line{category, level, message});
    }
};
