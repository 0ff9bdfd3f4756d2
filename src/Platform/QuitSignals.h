#pragma once

namespace Platform
{
// After the window layer has taken SIGINT and SIGTERM (each becomes the quit message): a second one of
// either ends the process at once, by the signal, for a frame that never ends cannot take the quit.
void EndOnSecondQuitSignal();
} // namespace Platform
