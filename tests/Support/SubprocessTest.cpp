#include "Support/Subprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Quoting
{
    const char* child;
    const char* quoted;
};

// A child's skip, as gtest prints it, must not read as the parent's: no line of it starts where the
// child's did, and gtest's marker is gone.
TEST(ChildOutput, IndentsEveryLineAndRespellsTheSkipMarker)
{
    const Quoting cases[] = {
        {"", ""},
        {"one line", "| one line\n"},
        {"a\nb\n", "| a\n| b\n"},
        {"a\n\nb", "| a\n| \n| b\n"},
        {"x.cpp:9: Skipped\nxvfb-run missing\n\n[  SKIPPED ] A.B (0 ms)\n",
         "| x.cpp:9: Skipped\n| xvfb-run missing\n| \n| [  skipped ] A.B (0 ms)\n"},
        {"[  SKIPPED ] 1 test, [  SKIPPED ] again", "| [  skipped ] 1 test, [  skipped ] again\n"},
        {"[  PASSED  ] 1 test.\n", "| [  PASSED  ] 1 test.\n"},
    };
    for (const Quoting& c : cases)
        EXPECT_EQ(TestSupport::ChildOutput(c.child), c.quoted) << c.child;
}
} // namespace
