/*
 * Checks the conversions between wide and UTF-8 text, and that a very long working directory comes
 * back whole. The fixture switches the character locale before a test and restores it afterwards.
 * A text that does not convert becomes a single "?", while the Try form returns false, which keeps
 * a failure apart from a real question mark.
 */
#include "FileSystem/FileSystem.h"
#include "FileSystem/TextConversion.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

namespace
{
using TestSupport::ScopedWorkingDirectory;
using TestSupport::TempDirectory;

// The narrow side is UTF-8, as the entry point makes it.
class PathText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string, because the next setlocale call may overwrite the text behind the
        // returned pointer.
        previous = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    void TearDown() override { std::setlocale(LC_CTYPE, previous.c_str()); }
    std::string previous;
};

TEST_F(PathText, ConversionsRoundTripAndFailWhole)
{
    // Holds characters of one, two, three and four UTF-8 bytes.
    const char* text = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80";
    std::wstring wide = ToWideString(text);
    EXPECT_EQ(wide, L"Gr\u00FC\u00DF \u20AC \U0001F600");
    EXPECT_EQ(ToNarrowString(wide), text);
    EXPECT_EQ(ToNarrowString(wide.c_str()), text);
    EXPECT_EQ(ToWideString(""), L"");

    EXPECT_EQ(ToWideString("ok\xFF"
                           "ok"),
              L"?")
        << "bytes that are not UTF-8";
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    EXPECT_EQ(ToNarrowString(loneSurrogate), "?");

    std::string narrow = "kept";
    EXPECT_FALSE(TryToNarrowString(loneSurrogate, narrow));
    EXPECT_EQ(narrow, "") << "a failure is told apart from a text";
    std::wstring question;
    EXPECT_TRUE(TryToWideString("?", question));
    EXPECT_EQ(question, L"?");
    EXPECT_EQ(ToWideString(nullptr), L"");
}

TEST_F(PathText, WorkingDirectoryLongerThanTheOldLimit)
{
    TempDirectory temp;
    std::filesystem::path deep = temp.Path();
    // Five names of 200 letters plus separators exceed 1000 characters, while a single name stays
    // below the usual limit of 255.
    for (int i = 0; i < 5; ++i)
        deep /= std::string(200, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    ScopedWorkingDirectory cwd(deep);
    std::string current = FileSystem::GetCurrentDirectory();
    EXPECT_GT(current.size(), 1000u);
    // The system reports the directory with links resolved, hence the canonical form.
    EXPECT_EQ(current, std::filesystem::canonical(deep).string());
}
} // namespace
