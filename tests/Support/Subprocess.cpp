/*
 * Runs a child program with fork and execv and prepares output text for failure messages.
 * RunProcess collects both output streams through pipes in one poll loop, which also sends the
 * requested signals and enforces the timeout, then reaps the child and records how it ended.
 * ChildOutput shares no state with it and only rewrites a string.
 */
#include "Support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport
{
ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& directory,
                         const std::vector<std::string>& environment, int signalAfterMs, int signalNumber,
                         int timeoutMs, int signalCount, const std::string& signalAfterOutput)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {};
    pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0)
    {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent drops its write ends, since read reports end of file only once no writer is left.
    close(outPipe[1]);
    close(errPipe[1]);

    ProcessResult result;
    auto start = std::chrono::steady_clock::now();
    int signalled = 0;
    long long firstSignalAt = signalAfterMs;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen)
    {
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        // Until the text appears, each pass moves the first signal to signalAfterMs from now;
        // afterwards the time stays fixed.
        if (signalled == 0 && !signalAfterOutput.empty() &&
            result.output.find(signalAfterOutput) == std::string::npos)
            firstSignalAt = elapsed + signalAfterMs;
        // With signalAfterMs 100, signalCount 3 and no awaited text, signals fall due at 100, 400
        // and 700 ms.
        if (signalAfterMs > 0 && signalled < signalCount && elapsed >= firstSignalAt + 300 * signalled)
        {
            kill(pid, signalNumber);
            ++signalled;
        }
        if (elapsed >= timeoutMs)
        {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // The 20 ms limit keeps the signal and timeout checks running while the child is silent.
        poll(fds, 2, 20);
        char buffer[4096];
        for (int i = 0; i < 2; ++i)
        {
            if ((i == 0 && !outOpen) || (i == 1 && !errOpen))
                continue;
            // A hang-up counts as readable, so leftover data is drained before read returns 0 and
            // clears the flag.
            if ((fds[i].revents & (POLLIN | POLLHUP)) != 0)
            {
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0)
                    (i == 0 ? outOpen : errOpen) = false;
                else
                    (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string ChildOutput(const std::string& text)
{
    const std::string marker = "[  SKIPPED ]";
    std::string quoted;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The lower-case replacement no longer matches the marker, so searching on from the same
        // position ends.
        for (size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at))
            line.replace(at, marker.size(), "[  skipped ]");
        quoted += "| " + line + "\n";
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return quoted;
}
} // namespace TestSupport
