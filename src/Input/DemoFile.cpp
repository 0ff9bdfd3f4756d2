#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Input/InputSystem.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <limits>

namespace Input
{
namespace
{
// The program's start, for the times of the frame headers.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

void Warn(const std::string& message)
{
    Debug::GetLogger().Log("Input", Debug::Level::Warning, message);
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads through a line without ever leaving it.
class Cursor
{
public:
    Cursor(const char* first, const char* last) : at(first), end(last) {}

    void SkipSpace()
    {
        while (at < end && IsSpace(*at))
            ++at;
    }
    // Leading white space, one sign, decimal digits; false when no digit follows or the value does not
    // fit between `low` and `high`.
    bool Integer(int64_t& out, int64_t low, int64_t high)
    {
        SkipSpace();
        const char* start = at;
        if (at < end && *at == '+')
        {
            start = ++at;
            if (at < end && *at == '-')
                return false;
        }
        auto result = std::from_chars(start, end, out);
        if (result.ec != std::errc() || out < low || out > high)
            return false;
        at = result.ptr;
        return true;
    }
    bool Int32(int32_t& out)
    {
        int64_t value = 0;
        if (!Integer(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
            return false;
        out = static_cast<int32_t>(value);
        return true;
    }
    bool Literal(char c)
    {
        if (at >= end || *at != c)
            return false;
        ++at;
        return true;
    }
    // "%d, %d" and "%d: %d, %d" of the payloads.
    bool Pair(int32_t& a, int32_t& b) { return Int32(a) && Literal(',') && Int32(b); }

    const char* at;
    const char* end;
};

// Whether the text is one floating-point number as scanf reads it: white space, one sign, then digits with
// a point and an exponent, or inf or nan. Independent of the locale.
bool IsNumber(const char* at, const char* end)
{
    while (at < end && IsSpace(*at))
        ++at;
    if (at < end && (*at == '+' || *at == '-'))
        ++at;
    if (at < end && (*at == '+' || *at == '-'))
        return false;
    double value = 0;
    auto result = std::from_chars(at, end, value);
    return (result.ec == std::errc() || result.ec == std::errc::result_out_of_range) && result.ptr == end;
}

// "<" seconds "> Frame " number, both numbers converting; the time is not kept.
bool ParseHeader(const std::string& line, uint64_t& frame)
{
    if (line.empty() || line[0] != '<')
        return false;
    size_t close = line.find('>');
    if (close == std::string::npos || !IsNumber(line.data() + 1, line.data() + close))
        return false;
    Cursor cursor(line.data() + close + 1, line.data() + line.size());
    cursor.SkipSpace();
    static const char kFrame[] = "Frame";
    if (static_cast<size_t>(cursor.end - cursor.at) < sizeof kFrame - 1 ||
        std::memcmp(cursor.at, kFrame, sizeof kFrame - 1) != 0)
        return false;
    cursor.at += sizeof kFrame - 1;
    cursor.SkipSpace();
    if (cursor.at < cursor.end && *cursor.at == '+')
        ++cursor.at;
    auto result = std::from_chars(cursor.at, cursor.end, frame);
    return result.ec == std::errc();
}

void WritePayload(std::ostream& out, const InputEvent& event)
{
    switch (event.type)
    {
    case Activate:
    case MouseWheel:
        out << event.flag;
        break;
    case SizeChanged:
    case MouseMove:
        out << event.a << ", " << event.b;
        break;
    case KeyDown:
    case KeyUp:
        out << event.key;
        break;
    case Char:
        out << event.character;
        break;
    case MouseDown:
    case MouseUp:
        out << event.extra1 << ": " << event.a << ", " << event.b;
        break;
    case FileDropped:
        out << *event.path;
        break;
    default:
        break;
    }
}
// One event line, without its line end.
void WriteEventLine(std::ostream& out, const InputEvent& event)
{
    int32_t type = event.type;
    const char* name = type >= 0 && type <= None ? EventNames[type] : "";
    out << '[' << type << "] " << name;
    // A drop that named no file has no payload at all, which reads back as no path.
    if (event.type == FileDropped && event.path == nullptr)
        return;
    out << " (";
    WritePayload(out, event);
    out << ')';
}

// A width or height a window can have: the window messages carry sizes in 16 bits.
bool IsWindowSize(int32_t value)
{
    return value > 0 && value <= std::numeric_limits<int16_t>::max();
}

// A mouse position as the window messages carry it: 16 bits, signed.
bool IsPosition(int32_t value)
{
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

// Reads lines of at most `bound` bytes through a fixed buffer. Of a longer line only the start is kept
// while the rest is read past, so no line is ever held whole.
class LineReader
{
public:
    explicit LineReader(std::FILE* stream) : file(stream) {}

    // The next line without its line feed; false at the end of the file or at a read error. `cut` tells
    // a line longer than the bound, of which `line` holds the first kShownBytes.
    bool Next(std::string& line, bool& cut)
    {
        line.clear();
        cut = false;
        bool any = false;
        for (;;)
        {
            if (at == filled && !Fill())
                return any;
            any = true;
            const char* start = buffer + at;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', filled - at));
            size_t count = newline != nullptr ? static_cast<size_t>(newline - start) : filled - at;
            if (!cut)
            {
                if (count > InputSystem::kMaxDemoLine - line.size())
                {
                    cut = true;
                    line.append(start, std::min(count, InputSystem::kMaxDemoLine - line.size()));
                    line.resize(std::min(line.size(), kShownBytes));
                    line.shrink_to_fit();
                }
                else
                    line.append(start, count);
            }
            at += count;
            if (newline != nullptr)
            {
                ++at;
                return true;
            }
        }
    }

    static constexpr size_t kShownBytes = 80;

private:
    bool Fill()
    {
        at = 0;
        filled = std::fread(buffer, 1, sizeof buffer, file);
        return filled > 0;
    }

    std::FILE* file;
    char buffer[64 * 1024];
    size_t at = 0;
    size_t filled = 0;
};
} // namespace

void InputSystem::OpenDemo(const char* path)
{
    const char* mode = nullptr;
    if (replayMode == Core::ReplayRecord)
        mode = "w";
    else if (replayMode == Core::ReplayPlay)
        mode = "r";
    else
    {
        Warn("Tried to open input replay file but replay setting not set");
        return;
    }
    int error = 0;
    demoFile = FileSystem::OpenRegularFile(path, mode, error);
    if (demoFile == nullptr)
    {
        Warn("Failed to open input replay file");
        replayMode = Core::ReplayOff;
        return;
    }
    demoWarnings = 0;
    demoWarningsNotShown = 0;
    if (replayMode == Core::ReplayPlay)
    {
        LoadDemo();
        std::fclose(demoFile);
        demoFile = nullptr;
    }
}

void InputSystem::WriteDemoHeader(uint64_t frameNumber)
{
    double seconds = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - kProgramStart)
                                             .count()) /
                     1000.0;
    demoText << '<' << seconds << "> Frame " << frameNumber << '\n';
}

void InputSystem::WriteDemoEvent(const InputEvent& event)
{
    // The setting stays, so the times of later headers get three decimals too.
    demoText << std::boolalpha << std::fixed << std::setprecision(3);
    WriteEventLine(demoText, event);
    demoText << '\n';
}

void InputSystem::FlushDemo()
{
    if (demoFile == nullptr)
        return;
    // Each frame reaches the disk as it ends, so a crash loses at most the frame it happens in.
    std::string text = demoText.str();
    demoText.str(std::string());
    bool written = std::fwrite(text.data(), 1, text.size(), demoFile) == text.size();
    if (std::fflush(demoFile) != 0 || !written)
    {
        Warn("Failed to write input replay file");
        std::fclose(demoFile);
        demoFile = nullptr;
        replayMode = Core::ReplayOff;
    }
}

void InputSystem::LoadDemo()
{
    DemoFrame current;
    LineReader reader(demoFile);
    std::string line;
    bool cut = false;
    while (reader.Next(line, cut))
    {
        if (cut)
        {
            DemoWarning("Ignoring unknown event: " + line + "...");
            continue;
        }
        // A file written on Windows ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        uint64_t number = 0;
        if (ParseHeader(line, number))
        {
            if (!current.events.empty())
                demoFrames.push_back(std::move(current));
            current = DemoFrame{number, {}};
            continue;
        }
        if (std::optional<InputEvent> event = ParseDemoEvent(line))
            current.events.push_back(*event);
    }
    if (!current.events.empty())
        demoFrames.push_back(std::move(current));
    ReportDemoWarnings();
}

void InputSystem::DemoWarning(const std::string& message)
{
    if (demoWarnings < kMaxDemoWarnings)
    {
        ++demoWarnings;
        Warn(message);
        return;
    }
    ++demoWarningsNotShown;
}

void InputSystem::ReportDemoWarnings()
{
    if (demoWarningsNotShown == 0)
        return;
    Warn("Not shown: " + std::to_string(demoWarningsNotShown) + " more warnings about the input replay file");
    demoWarningsNotShown = 0;
}

std::optional<InputEvent> InputSystem::ParseDemoEvent(const std::string& line)
{
    const char* first = line.data();
    const char* last = first + line.size();
    int64_t number = 0;
    Cursor cursor(first + (line.empty() ? 0 : 1), last);
    bool typed =
        !line.empty() && line[0] == '[' &&
        cursor.Integer(number, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()) &&
        cursor.Literal(']');
    size_t open = line.find('(');
    // Without its closing parenthesis the line was cut short.
    bool closed = open != std::string::npos && line.back() == ')';
    Cursor payload(closed ? first + open + 1 : last, closed ? last - 1 : last);

    InputEvent event;
    bool ok = typed && (closed || open == std::string::npos);
    if (ok)
    {
        switch (number)
        {
        case Quit:
        case Minimize:
        case Close:
        case None:
            event.type = static_cast<EventType>(number);
            break;
        case Activate:
        case MouseWheel:
            event.type = static_cast<EventType>(number);
            event.flag = !(payload.at < payload.end && *payload.at == 'f');
            ok = closed;
            break;
        case SizeChanged:
            event.type = SizeChanged;
            ok = closed && payload.Pair(event.a, event.b) && IsWindowSize(event.a) && IsWindowSize(event.b);
            break;
        case MouseMove:
            event.type = MouseMove;
            ok = closed && payload.Pair(event.a, event.b) && IsPosition(event.a) && IsPosition(event.b);
            break;
        case KeyDown:
        case KeyUp:
        case Char:
        {
            event.type = static_cast<EventType>(number);
            int64_t key = 0;
            ok = closed && payload.Integer(key, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<uint32_t>::max());
            event.character = static_cast<uint32_t>(key);
            break;
        }
        case MouseDown:
        case MouseUp:
            event.type = static_cast<EventType>(number);
            ok = closed && payload.Int32(event.extra1) && payload.Literal(':') &&
                 payload.Pair(event.a, event.b) && IsPosition(event.a) && IsPosition(event.b);
            break;
        case FileDropped:
            event.type = FileDropped;
            // Up to the last character, so that a path with parentheses of its own survives.
            event.path = closed ? new std::string(payload.at, payload.end) : nullptr;
            break;
        default:
            DemoWarning("Ignoring unknown event: " + line);
            event.type = None;
            break;
        }
    }
    if (!ok)
    {
        DemoWarning("Ignoring unknown event: " + line);
        return std::nullopt;
    }
    return event;
}

EventQueue InputSystem::GetDemoEvents(uint64_t frameNumber)
{
    EventQueue events;
    while (!demoFrames.empty() && demoFrames.front().frame < frameNumber)
    {
        DemoWarning("Skipped replay frame " + std::to_string(demoFrames.front().frame));
        for (InputEvent& event : demoFrames.front().events)
            DeletePath(event);
        demoFrames.pop_front();
    }
    if (demoFrames.empty())
    {
        ReportDemoWarnings();
        Debug::LogMessage("Input", Debug::Level::Info, "Ending replay");
        replayMode = Core::ReplayOff;
        return events;
    }
    if (demoFrames.front().frame == frameNumber)
    {
        for (InputEvent& event : demoFrames.front().events)
        {
            // The renderer's limit is known only once it runs, after the demo was read.
            if (event.type == SizeChanged && demoMaxWidth > 0 && demoMaxHeight > 0 &&
                (event.a > demoMaxWidth || event.b > demoMaxHeight))
            {
                std::ostringstream line;
                WriteEventLine(line, event);
                DemoWarning("Ignoring unknown event: " + line.str());
                continue;
            }
            events.Push(event);
        }
        demoFrames.pop_front();
    }
    return events;
}
} // namespace Input
