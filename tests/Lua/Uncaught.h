#pragma once

// Runs f as the program's top level does: an exception that escapes ends the process (std::terminate), as
// the engine's fatal errors do when nothing catches them. For death tests.
template <class F> void RunUncaught(F&& f) noexcept
{
    f();
}
