#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
struct LogLine
{
    std::string category;
    int32_t level;
    std::string message;
};

// Records every message of the global logger while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const std::vector<LogLine>& Lines() const;
    // Whether a line of the category and level contains the text.
    bool Contains(const std::string& category, int32_t level, const std::string& text) const;
    size_t Count(const std::string& category, int32_t level, const std::string& text) const;
};
} // namespace TestSupport
