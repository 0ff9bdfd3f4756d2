#pragma once

#include <cstdint>
#include <string>

namespace FileSystem
{
// Origin of a Seek: 0 the beginning of the file, 1 the current position, 2 the end.
using SeekOrigin = int32_t;

// A read-only reader of binary files. Every read is exact: a read that cannot deliver all the bytes asked
// for raises the fatal SerializerError. Multi-byte integers are byte-swapped while SetSwapBytes is on.
class BinarySerializer
{
public:
    virtual ~BinarySerializer() {}

    // Zero on success; the result of a failing seek is not reported otherwise.
    virtual int32_t Seek(int32_t offset, SeekOrigin origin) = 0;
    // Seek(count, 1); nothing at all for 0.
    virtual void Skip(int32_t count) = 0;
    // The position in bytes, -1 when it cannot be told.
    virtual int32_t Tell() = 0;
    virtual void Rewind() = 0;
    virtual void Close() = 0;
    virtual void SetSwapBytes(uint32_t on) = 0;
    virtual uint32_t GetSwapBytes() = 0;
    virtual uint64_t ReadBytes(void* destination, uint64_t count) = 0;
    // Reads up to and including a NUL byte, which is not stored; returns the length.
    virtual uint64_t ReadString(std::string& text) = 0;
    virtual bool ReadBool() = 0;
    virtual uint64_t Read(void* destination, uint64_t count) = 0;
    virtual uint8_t ReadU8() = 0;
    virtual int8_t ReadI8() = 0;
    virtual uint16_t ReadU16() = 0;
    virtual int16_t ReadI16() = 0;
    virtual uint32_t ReadU32() = 0;
    virtual int32_t ReadI32() = 0;
    virtual uint64_t ReadU64() = 0;
    virtual int64_t ReadI64() = 0;
    // Floating-point values are never byte-swapped.
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
};
} // namespace FileSystem
