/*
 * Reads binary data from a stdio stream that it owns. The typed reads all end in Read, which
 * either delivers the full count or closes the stream and throws, so callers need not check for
 * short reads. Integers wider than a byte pass through ReadInteger, where the optional byte swap
 * happens. Once closed, the reader raises an error on any further read or positioning, through
 * CheckFile.
 */
#include "FileSystem/FileSerializerBinary.h"

#include "Debug/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace FileSystem
{
FileSerializerBinary::FileSerializerBinary(std::FILE* stream) : file(stream), swapBytes(0) {}

FileSerializerBinary::~FileSerializerBinary()
{
    if (file != nullptr)
        std::fclose(file);
}

int32_t FileSerializerBinary::Seek(int32_t offset, SeekOrigin origin)
{
    CheckFile();
    int whence = SEEK_SET;
    switch (origin)
    {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        // Only logged: whence keeps its initial value, so an unknown origin seeks from the
        // beginning of the file.
        Debug::GetLogger().Log("Serializer", Debug::Level::Error,
                               "Bad SeekOrigin passed to Seek: " + std::to_string(origin));
        break;
    }
    return std::fseek(file, offset, whence);
}

void FileSerializerBinary::Skip(int32_t count)
{
    // A count of 0 also bypasses the check for a closed stream. The result of the seek is dropped.
    if (count != 0)
        Seek(count, 1);
}

int32_t FileSerializerBinary::Tell()
{
    CheckFile();
    long position = std::ftell(file);
    // A long may be wider than 32 bits; a position beyond INT32_MAX is reported as -1 rather than
    // cut off.
    if (position < 0 || position > INT32_MAX)
        return -1;
    return static_cast<int32_t>(position);
}

void FileSerializerBinary::Rewind()
{
    CheckFile();
    std::rewind(file);
}

void FileSerializerBinary::Close()
{
    if (file != nullptr)
    {
        std::fclose(file);
        // Null makes a second Close and the destructor do nothing, and lets CheckFile recognise
        // the closed state.
        file = nullptr;
    }
}

void FileSerializerBinary::SetSwapBytes(uint32_t on)
{
    swapBytes = on;
}

uint32_t FileSerializerBinary::GetSwapBytes()
{
    return swapBytes;
}

uint64_t FileSerializerBinary::ReadBytes(void* destination, uint64_t count)
{
    return Read(destination, count);
}

uint64_t FileSerializerBinary::ReadString(std::string& text)
{
    text.clear();
    char chunk[128];
    size_t used = 0;
    for (;;)
    {
        int8_t byte = ReadI8();
        if (byte == 0)
            break;
        chunk[used++] = static_cast<char>(byte);
        // A full chunk is moved to the text and refilled: 300 characters arrive as 128, 128 and a
        // final 44. If the file ends before a NUL, ReadI8 throws.
        if (used == sizeof chunk)
        {
            text.append(chunk, used);
            used = 0;
        }
    }
    text.append(chunk, used);
    return text.size();
}

bool FileSerializerBinary::ReadBool()
{
    return ReadU8() != 0;
}

uint64_t FileSerializerBinary::Read(void* destination, uint64_t count)
{
    CheckFile();
    // With an item size of 1 the result counts bytes. A count of 0 matches at once and returns 0.
    size_t got = std::fread(destination, 1, count, file);
    if (got == count)
        return count;
    // Taken before Close, whose fclose may change errno.
    int error = errno;
    // Must be asked before Close, which sets the stream to null. It decides which of the two
    // messages is raised.
    bool endOfFile = std::feof(file) != 0;
    Close();
    if (endOfFile)
        Debug::GetLogger().Fatal<SerializerError>("FileSystem", "Unexpected end of file");
    Debug::GetLogger().Fatal<SerializerError>(
        "FileSystem", std::string("An error occured while reading a file: ") + std::strerror(error));
}

template <class T> T FileSerializerBinary::ReadInteger()
{
    unsigned char bytes[sizeof(T)];
    Read(bytes, sizeof bytes);
    // Reverses the bytes as stored: 12 34 in the file becomes 34 12, which a little-endian machine
    // reads as 0x1234.
    if (swapBytes != 0)
        std::reverse(bytes, bytes + sizeof bytes);
    T value;
    // Copying the bytes avoids reading an integer through a pointer to a possibly misaligned byte
    // array.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint8_t FileSerializerBinary::ReadU8()
{
    uint8_t value;
    Read(&value, 1);
    return value;
}

int8_t FileSerializerBinary::ReadI8()
{
    int8_t value;
    Read(&value, 1);
    return value;
}

uint16_t FileSerializerBinary::ReadU16()
{
    return ReadInteger<uint16_t>();
}

int16_t FileSerializerBinary::ReadI16()
{
    return ReadInteger<int16_t>();
}

uint32_t FileSerializerBinary::ReadU32()
{
    return ReadInteger<uint32_t>();
}

int32_t FileSerializerBinary::ReadI32()
{
    return ReadInteger<int32_t>();
}

uint64_t FileSerializerBinary::ReadU64()
{
    return ReadInteger<uint64_t>();
}

int64_t FileSerializerBinary::ReadI64()
{
    return ReadInteger<int64_t>();
}

float FileSerializerBinary::ReadFloat()
{
    float value;
    // Goes straight to Read instead of ReadInteger, so the swap setting has no effect and the file
    // must hold the machine's own byte order.
    Read(&value, sizeof value);
    return value;
}

double FileSerializerBinary::ReadDouble()
{
    double value;
    Read(&value, sizeof value);
    return value;
}

void FileSerializerBinary::CheckFile()
{
    if (file == nullptr)
        Debug::GetLogger().Fatal<SerializerError>("Serializer", "FileSerializerBinary has bad file pointer");
}
} // namespace FileSystem
