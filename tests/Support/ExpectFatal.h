#pragma once

#include <gtest/gtest.h>

// Runs the statement where an escaping exception ends the process, as a fatal error does in the game,
// and expects the fatal message on the error stream.
#define EXPECT_FATAL(statement, pattern) EXPECT_DEATH(([&]() noexcept { statement; })(), pattern)
