/*
 * Runs a Debug::Logger and compares the exact text reaching standard output and standard error,
 * and what its fatal path throws. StreamCapture points std::cout and std::cerr at string buffers
 * for as long as it lives, so it is created before the logging calls. Listener deliveries are
 * gathered in the shared vector received, which has to be cleared between cases. The last tests
 * cover the text form of exceptions and the stack trace.
 */
#include "Debug/Logger.h"
#include "Platform/Console.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>

namespace
{
std::vector<std::string> received;

void Listener(const std::string& category, int32_t level, const std::string& message)
{
    received.push_back(category + "|" + std::to_string(level) + "|" + message);
}

// Captures what the console listeners write to standard output and error.
struct StreamCapture
{
    // rdbuf with an argument installs the new buffer and returns the previous one, kept for the
    // destructor. out and err must stay declared above the two pointers, so that they exist before
    // their buffers are handed out.
    StreamCapture() : oldOut(std::cout.rdbuf(out.rdbuf())), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~StreamCapture()
    {
        // The old buffers go back before out and err are destroyed; otherwise std::cout and
        // std::cerr would point at dead buffers.
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        Platform::OverrideConsoleTerminal(Platform::ConsoleStream::Out, -1);
        Platform::OverrideConsoleTerminal(Platform::ConsoleStream::Err, -1);
    }
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* oldOut;
    std::streambuf* oldErr;
};
} // namespace

TEST(Logger, InvalidLevelsAreReportedOnceAsLoggerErrors)
{
    // A valid level is a single known bit: 0 has none, 3 is 1 and 2 together, 32 lies above the
    // highest level 16, and -1 has all bits set.
    for (int32_t level : {0, 3, 32, -1})
    {
        StreamCapture capture;
        Debug::Logger logger;
        logger.Log("Game", level, "hello");
        EXPECT_EQ(capture.out.str(), "") << level;
        std::string err = capture.err.str();
        EXPECT_NE(err.find("] [Logger] [Error]: Security Level can not be more than 1 level. Message:[Game]: "
                           "[UNKNOWN]: hello\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    }
}

TEST(Logger, AttachMasks)
{
    struct Case
    {
        int32_t mask;
        std::vector<int32_t> deliveredLevels;
        bool warns;
    };
    // Unknown bits are dropped while a known one remains: 33 is 32 + 1 and still delivers level 1
    // without a warning, but 32 and 0 leave nothing to attach.
    const Case cases[] = {
        {32, {}, true}, {0, {}, true}, {33, {1}, false}, {24, {8, 16}, false}, {31, {1, 2, 4, 8, 16}, false},
    };
    for (const Case& c : cases)
    {
        StreamCapture capture;
        Debug::Logger logger;
        received.clear();
        logger.Attach(&Listener, c.mask);
        EXPECT_EQ(capture.out.str().find("No valid level selected for attaching. No action taken.") !=
                      std::string::npos,
                  c.warns)
            << c.mask;
        // Level 16 is not logged here, so it is left out of expected below; mask 24 must deliver
        // just C|8|m.
        for (int32_t level : {1, 2, 4, 8})
            logger.Log("C", level, "m");
        std::vector<std::string> expected;
        for (int32_t level : c.deliveredLevels)
        {
            if (level != 16)
                expected.push_back("C|" + std::to_string(level) + "|m");
        }
        EXPECT_EQ(received, expected) << c.mask;
    }
}

TEST(Logger, LineFormatAndStreams)
{
    struct Case
    {
        int32_t level;
        const char* name;
        bool toOut;
    };
    const Case cases[] = {{1, "Debug", true}, {2, "Info", true}, {4, "Warning", true}, {8, "Error", false}};
    // regex_match must cover the whole output, so a second line or a colour code would fail it.
    const std::regex line(R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\] \[Cat\] \[(\w+)\]: text\n)");
    for (const Case& c : cases)
    {
        StreamCapture capture;
        Debug::Logger logger;
        logger.Log("Cat", c.level, "text");
        // Both branches give a temporary string, which the reference keeps alive; match later
        // holds iterators into it.
        const std::string& written = c.toOut ? capture.out.str() : capture.err.str();
        const std::string& other = c.toOut ? capture.err.str() : capture.out.str();
        std::smatch match;
        ASSERT_TRUE(std::regex_match(written, match, line)) << written;
        EXPECT_EQ(match[1], c.name);
        EXPECT_EQ(other, "");
    }
}

TEST(Logger, ColoursOnlyOnTerminals)
{
    struct Case
    {
        int32_t level;
        const char* colour;
        bool toOut;
    };
    // Info is bright white; the attribute 15 set after every line is the reset, a separate code.
    const Case cases[] = {{1, "\x1b[0;37m", true},
                          {2, "\x1b[1;97m", true},
                          {4, "\x1b[1;93m", true},
                          {8, "\x1b[1;91m", false},
                          {16, "\x1b[1;95m", false}};
    for (const Case& c : cases)
    {
        StreamCapture capture;
        // Output goes to string buffers here, so 1 is needed to have them treated as terminals.
        Platform::OverrideConsoleTerminal(Platform::ConsoleStream::Out, 1);
        Platform::OverrideConsoleTerminal(Platform::ConsoleStream::Err, 1);
        if (c.toOut)
            Debug::Logger::ConsoleOut("Cat", c.level, "text");
        else
            Debug::Logger::ConsoleErr("Cat", c.level, "text");
        const std::string written = c.toOut ? capture.out.str() : capture.err.str();
        EXPECT_EQ(written.rfind(c.colour, 0), 0u) << c.level;
        // The reset follows the message, before the line end.
        EXPECT_NE(written.find("text\x1b[0m\n"), std::string::npos) << c.level;
        EXPECT_EQ(c.toOut ? capture.err.str() : capture.out.str(), "");
    }
    StreamCapture plain;
    Platform::OverrideConsoleTerminal(Platform::ConsoleStream::Out, 0);
    Debug::Logger::ConsoleOut("Cat", 4, "text");
    EXPECT_EQ(plain.out.str().find('\x1b'), std::string::npos);
}

TEST(Logger, FatalPrintsTraceAndThrows)
{
    StreamCapture capture;
    Debug::Logger logger;
    try
    {
        logger.Fatal<Debug::Exception>("Game", "Game is already running!");
        FAIL() << "Fatal returned";
    }
    catch (const Debug::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Game is already running!");
        EXPECT_EQ(e.inner, nullptr);
    }
    std::string err = capture.err.str();
    EXPECT_NE(err.find("] [Game] [Fatal]: Exception: Game is already running!\nat: "), std::string::npos)
        << err;
    EXPECT_EQ(capture.out.str(), "");
}

TEST(Logger, SerializerErrorIsAFileSystemError)
{
    StreamCapture capture;
    Debug::Logger logger;
    // The base type is expected, so this holds only while SerializerError can be caught as a
    // FileSystemError.
    EXPECT_THROW(logger.Fatal<FileSystem::SerializerError>("Serializer", "short read"),
                 FileSystem::FileSystemError);
}

TEST(Exception, TextForm)
{
    Debug::Exception outer("outer");
    Debug::Exception inner("inner");
    std::string plain = Debug::ExceptionToString(outer);
    EXPECT_EQ(plain.rfind("Exception: outer\nat: ", 0), 0u);
    EXPECT_EQ(plain.find("Inner Exception"), std::string::npos);
    EXPECT_EQ(plain.back(), '\n');

    // inner holds the bare address of a local, and the copy below shares that address instead of
    // cloning the object.
    outer.inner = &inner;
    std::string nested = Debug::ExceptionToString(outer);
    EXPECT_NE(nested.find("\nInner Exception: \nException: inner\n"), std::string::npos);

    Debug::Exception copy = outer;
    EXPECT_EQ(copy.stackTrace, outer.stackTrace);
    EXPECT_EQ(copy.inner, &inner);
}

TEST(StackTrace, NamesEngineFunctions)
{
    // GoogleTest builds the class name from the suite and test names, so renaming this test means
    // changing the string below.
    std::string trace = Debug::GetStackTrace();
    EXPECT_EQ(trace.rfind("at: ", 0), 0u);
    // The test body is a named frame: the executable exports its symbols.
    EXPECT_NE(trace.find("StackTrace_NamesEngineFunctions_Test::TestBody"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("GetStackTrace"), std::string::npos) << "the function's own frame is skipped";
}
