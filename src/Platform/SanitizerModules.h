#pragma once

namespace Platform
{
// In sanitizer builds, loads the GL driver early and keeps every loaded module mapped until the process
// ends, so that LeakSanitizer can still name them at exit and the suppressions of the driver's own
// allocations match. Does nothing in other builds.
void KeepGraphicsModulesLoaded();
} // namespace Platform
