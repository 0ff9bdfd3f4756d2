#pragma once

#include <cstdio>

// Console text colours. A Windows console attribute becomes an ANSI colour written into the stream
// that carries the line, and only when that stream is a terminal.
namespace Platform
{
enum class ConsoleStream
{
    Out,
    Err
};

// Writes the colour of a console attribute (7 grey, 15 bright white, 14 bright yellow, 12 bright red,
// 13 bright magenta) into the stream when it is a terminal.
void SetConsoleTextAttribute(ConsoleStream stream, int attribute);
// The attribute 15 set after a line: the terminal's own colours again, when the stream is a terminal.
void ResetConsoleTextAttribute(ConsoleStream stream);

// Whether the stream is a terminal. Tests may override the answer.
bool IsConsoleTerminal(ConsoleStream stream);
void OverrideConsoleTerminal(ConsoleStream stream, int isTerminal); // -1 restores detection
} // namespace Platform
