/*
 * Captures a stack trace while an exception is constructed and formats message, trace and inner
 * exceptions as the text that Logger::Fatal gives its listeners.
 */
#include "Debug/Exception.h"

#include "Platform/StackTrace.h"

#include <sstream>

namespace Debug
{
Exception::Exception(const std::string& message) : std::runtime_error(message), stackTrace(GetStackTrace()) {}

std::ostream& operator<<(std::ostream& out, const Exception& exception)
{
    out << "Exception: " << exception.what() << '\n' << exception.stackTrace;
    // Calls this operator again for the inner exception, so a chain prints outermost first and
    // ends at null.
    if (exception.inner != nullptr)
        out << '\n' << "Inner Exception: " << '\n' << *exception.inner;
    return out;
}

std::string ExceptionToString(const Exception& exception)
{
    std::ostringstream stream;
    stream << exception;
    return stream.str();
}

std::string GetStackTrace()
{
    return Platform::CaptureStackTrace(1, 100);
}
} // namespace Debug
