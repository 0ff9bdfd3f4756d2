/*
 * Tests the naming and logging of OpenGL errors and the loading of OpenGL entry points. The name
 * lookup and the fatal path for a missing function need no context; the GLErrorCheck tests run on
 * the fixture's live one, where they can provoke a real error.
 */
#include "Graphics/GLError.h"
#include "Debug/Logger.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsFixture.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using TestSupport::LogCapture;

TEST(GLErrorString, NamesEveryListedCodeAndNothingElse)
{
    // 0x0506 directly follows the listed codes and -1 is negative; both must fall through to the
    // unknown name.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "No error"},
        {0x0500, "Invalid Enum"},
        {0x0501, "Invalid Value"},
        {0x0502, "Invalid Operation"},
        {0x0503, "Stack Overflow"},
        {0x0504, "Stack Underflow"},
        {0x0505, "Out of Memory"},
        {0x8031, "Table Too Large"},
        {0x0506, "Unknown Error"},
        {-1, "Unknown Error"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(Graphics::GLErrorString(code), name) << code;
}

using GLErrorCheck = TestSupport::GraphicsFixture;

TEST_F(GLErrorCheck, LogsARealErrorWithTheCallersFileAndLineOnce)
{
    LogCapture log;
    glEnd(); // outside glBegin: GL_INVALID_OPERATION
    Graphics::CheckGLError("Somewhere/Caller.cpp", 42);
    Graphics::CheckGLError("Somewhere/Caller.cpp", 43);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].category, "Graphics");
    EXPECT_EQ(log.Lines()[0].level, Debug::Level::Error);
    EXPECT_EQ(log.Lines()[0].message,
              "OpenGL error: Invalid Operation (1282) File: Somewhere/Caller.cpp Line: 42");
}

TEST_F(GLErrorCheck, EntryPointsAreFetchedForTheContext)
{
    EXPECT_NE(Graphics::glCreateShader, nullptr);
    EXPECT_NE(Graphics::glBindFragDataLocation, nullptr);
    EXPECT_NE(Graphics::glBlendEquation, nullptr);
    // Ends the test here if the pointer is missing, before the VSync calls below.
    ASSERT_NE(Graphics::wglSwapIntervalEXT, nullptr);
    graphics.SetVSync(false);
    EXPECT_FALSE(graphics.GetVSync());
    graphics.SetVSync(true);
    EXPECT_TRUE(graphics.GetVSync());
}

TEST(GLFunctionsDeathTest, MissingEntryPointIsFatalWithNameAndCode)
{
    // The pattern is a regular expression inside a C++ string, so brackets and dots need a doubled
    // backslash.
    EXPECT_DEATH(
        TestSupport::RunUncaught([] { Graphics::FatalMissingGLFunction("glBindFragDataLocation", 127); }),
        "\\[Graphics\\] \\[Fatal\\]: Exception: Failed to find address of glBindFragDataLocation\\. "
        "Error code: 127");
}
} // namespace
