/*
 * Colours console text by writing ANSI sequences into std::cout or std::cerr. Both colour
 * functions ask IsConsoleTerminal first, where a per-stream override wins over isatty, so
 * redirected output gets no sequences unless the override forces them.
 */
#include "Platform/Console.h"

#include <iostream>
#include <unistd.h>

namespace Platform
{
namespace
{
// -1 leaves the answer to isatty, 0 forces "no terminal" and a positive value forces "terminal".
int overrideOut = -1;
int overrideErr = -1;

const char* AnsiForAttribute(int attribute)
{
    switch (attribute)
    {
    case 7:
        return "\x1b[0;37m";
    case 15:
        return "\x1b[1;97m";
    case 14:
        return "\x1b[1;93m";
    case 12:
        return "\x1b[1;91m";
    case 13:
        return "\x1b[1;95m";
    // An attribute without a case resets the colours instead of keeping the previous one.
    default:
        return "\x1b[0m";
    }
}
} // namespace

bool IsConsoleTerminal(ConsoleStream stream)
{
    int forced = stream == ConsoleStream::Out ? overrideOut : overrideErr;
    if (forced >= 0)
        return forced != 0;
    return isatty(stream == ConsoleStream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void OverrideConsoleTerminal(ConsoleStream stream, int isTerminal)
{
    (stream == ConsoleStream::Out ? overrideOut : overrideErr) = isTerminal;
}

void SetConsoleTextAttribute(ConsoleStream stream, int attribute)
{
    if (!IsConsoleTerminal(stream))
        return;
    std::ostream& out = stream == ConsoleStream::Out ? std::cout : std::cerr;
    out << AnsiForAttribute(attribute);
}

void ResetConsoleTextAttribute(ConsoleStream stream)
{
    if (!IsConsoleTerminal(stream))
        return;
    std::ostream& out = stream == ConsoleStream::Out ? std::cout : std::cerr;
    out << "\x1b[0m";
}
} // namespace Platform
