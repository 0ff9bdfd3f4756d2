/*
 * Routes messages of the global logger into one shared list while at least one capture is alive.
 * Captures nest: the outermost one empties the list, inner ones add to it, and every capture reads
 * the same lines.
 */
#include "Support/LogCapture.h"

#include "Debug/Logger.h"

namespace TestSupport
{
namespace
{
std::vector<LogLine> lines;
int active = 0;
bool attached = false;

void Record(const std::string& category, int32_t level, const std::string& message)
{
    if (active > 0)
        lines.push_back(LogLine{category, level, message});
}
} // namespace

LogCapture::LogCapture()
{
    // Attached once per process and left in place, so a later capture does not record each message
    // twice.
    if (!attached)
    {
        Debug::GetLogger().Attach(&Record, 31);
        attached = true;
    }
    if (active++ == 0)
        lines.clear();
}

LogCapture::~LogCapture()
{
    --active;
}

const std::vector<LogLine>& LogCapture::Lines() const
{
    return lines;
}

size_t LogCapture::Count(const std::string& category, int32_t level, const std::string& text) const
{
    size_t count = 0;
    for (const LogLine& line : lines)
    {
        if (line.category == category && line.level == level && line.message.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

bool LogCapture::Contains(const std::string& category, int32_t level, const std::string& text) const
{
    return Count(category, level, text) > 0;
}
} // namespace TestSupport
