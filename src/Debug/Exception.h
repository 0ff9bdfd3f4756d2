#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace Debug
{
// The engine's exception: a message, the stack trace captured at construction and an optional inner
// exception (not owned; nothing in the engine sets it).
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message);

    std::string stackTrace;
    const Exception* inner = nullptr;
};

// "Exception: " what() and a line end, the stack trace, then any inner exception the same way.
std::ostream& operator<<(std::ostream& out, const Exception& exception);
std::string ExceptionToString(const Exception& exception);

// The calling thread's stack trace: one "at: " line per frame, at most 100, without this function.
std::string GetStackTrace();
} // namespace Debug

namespace FileSystem
{
// Raised for file problems; the bitmap loader turns it into the fallback image.
class FileSystemError : public Debug::Exception
{
public:
    using Debug::Exception::Exception;
};

// Raised by the binary file reader.
class SerializerError : public FileSystemError
{
public:
    using FileSystemError::FileSystemError;
};
} // namespace FileSystem
