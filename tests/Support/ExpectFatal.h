#pragma once

#include <gtest/gtest.h>

namespace TestSupport
{
// Runs the body where an escaping exception ends the process (std::terminate), as a fatal error does
// in the game when nothing catches it. For death tests.
template <class F> void RunUncaught(F&& body) noexcept
{
    body();
}
} // namespace TestSupport

// Runs the statement as RunUncaught does and expects the fatal message on the error stream.
#define EXPECT_FATAL(statement, pattern) EXPECT_DEATH(::TestSupport::RunUncaught([&] { statement; }), pattern)
