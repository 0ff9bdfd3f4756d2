#pragma once

#include <string>
#include <vector>

namespace TestSupport
{
struct ProcessResult
{
    int exitCode = -1;  // the exit status, or -1 when killed by a signal
    int signal = 0;     // the terminating signal, if any
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs a program in a folder with extra environment entries ("NAME=value"); when signalAfterMs is
// positive, sends `signal` after that many milliseconds, `signalCount` times 300 ms apart, the first
// not before the standard output holds `signalAfterOutput`. Kills it after timeoutMs.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& directory,
                         const std::vector<std::string>& environment = {}, int signalAfterMs = 0,
                         int signalNumber = 15, int timeoutMs = 60000, int signalCount = 1,
                         const std::string& signalAfterOutput = "");

// A child test program's output as a failure message shows it: every line behind "| ", and gtest's
// "[  SKIPPED ]" spelt "[  skipped ]", so that nothing the child printed reads as this test's own skip.
std::string ChildOutput(const std::string& text);
} // namespace TestSupport
