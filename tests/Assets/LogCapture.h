#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
struct LogEntry
{
    std::string category;
    int32_t level;
    std::string message;
};

// Records every log line of every level while an instance lives (one at a time).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    // True when a line of this category and level contains the text.
    bool Has(const std::string& category, int32_t level, const std::string& text) const;
    // Lines whose message contains the text, of any category and level.
    size_t Count(const std::string& text) const;
    void Clear() { entries.clear(); }

private:
    std::vector<LogEntry> entries;
};
} // namespace TestSupport
