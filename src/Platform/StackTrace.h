#pragma once

#include <string>

namespace Platform
{
// The return addresses of the calling thread, innermost first, skipping `skip` frames of the caller's
// own and taking at most `maxFrames`, one "at: " line each with the demangled symbol name, or the
// module and offset when the address has no name.
std::string CaptureStackTrace(int skip, int maxFrames);
} // namespace Platform
