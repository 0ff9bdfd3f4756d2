/*
 * Screens numbers for NaN and infinity and stops at the first one found, so one check logs at most
 * one warning.
 */
#include "Physics/RefuseValue.h"
#include "Debug/Logger.h"

#include <cmath>

namespace Physics
{
void RefuseValue(const char* text)
{
    Debug::LogMessage("Physics", Debug::Level::Warning, text);
}

bool AllFinite(std::initializer_list<float> values, const char* text)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            RefuseValue(text);
            return false;
        }
    }
    return true;
}
} // namespace Physics
