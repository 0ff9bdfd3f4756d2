/*
 * Collects logger output into the living LogCapture so that tests can search it. The logger calls
 * a plain function, Record, which finds the current instance's vector through file-level pointers
 * set by the constructor and cleared by the destructor.
 */
#include "Assets/LogCapture.h"

#include "Debug/Logger.h"

#include <cassert>

namespace TestSupport
{
namespace
{
LogCapture* active = nullptr;
std::vector<LogEntry>* activeEntries = nullptr;

void Record(const std::string& category, int32_t level, const std::string& message)
{
    if (activeEntries != nullptr)
        activeEntries->push_back({category, level, message});
}

// The callback is attached on first use and stays attached; without this guard every further
// instance would record each line twice.
void AttachOnce()
{
    static bool attached = false;
    if (!attached)
    {
        Debug::GetLogger().Attach(&Record, 31);
        attached = true;
    }
}
} // namespace

LogCapture::LogCapture()
{
    assert(active == nullptr);
    AttachOnce();
    active = this;
    activeEntries = &entries;
}

LogCapture::~LogCapture()
{
    // Cleared before the entries member is destroyed, so later log lines are dropped by Record.
    active = nullptr;
    activeEntries = nullptr;
}

bool LogCapture::Has(const std::string& category, int32_t level, const std::string& text) const
{
    for (const LogEntry& entry : entries)
    {
        if (entry.category == category && entry.level == level &&
            entry.message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

size_t LogCapture::Count(const std::string& text) const
{
    size_t count = 0;
    for (const LogEntry& entry : entries)
    {
        if (entry.message.find(text) != std::string::npos)
            ++count;
    }
    return count;
}
} // namespace TestSupport
