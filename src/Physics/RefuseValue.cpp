/*
 * Logs a refusal and changes no value; callers must skip the assignment themselves.
 */
#include "Physics/RefuseValue.h"
#include "Debug/Logger.h"

namespace Physics
{
void RefuseValue(const char* text)
{
    Debug::LogMessage("Physics", Debug::Level::Warning, text);
}
} // namespace Physics
