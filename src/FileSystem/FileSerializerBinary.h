#pragma once

#include "FileSystem/BinarySerializer.h"

#include <cstdio>

namespace FileSystem
{
// A BinarySerializer over a stdio stream opened with mode "rb". The reader owns the stream and closes it
// when it is destroyed, closed, or when a read comes up short.
class FileSerializerBinary : public BinarySerializer
{
public:
    explicit FileSerializerBinary(std::FILE* stream);
    ~FileSerializerBinary() override;
    FileSerializerBinary(const FileSerializerBinary&) = delete;
    FileSerializerBinary& operator=(const FileSerializerBinary&) = delete;

    int32_t Seek(int32_t offset, SeekOrigin origin) override;
    void Skip(int32_t count) override;
    int32_t Tell() override;
    void Rewind() override;
    void Close() override;
    void SetSwapBytes(uint32_t on) override;
    uint32_t GetSwapBytes() override;
    uint64_t ReadBytes(void* destination, uint64_t count) override;
    uint64_t ReadString(std::string& text) override;
    bool ReadBool() override;
    uint64_t Read(void* destination, uint64_t count) override;
    uint8_t ReadU8() override;
    int8_t ReadI8() override;
    uint16_t ReadU16() override;
    int16_t ReadI16() override;
    uint32_t ReadU32() override;
    int32_t ReadI32() override;
    uint64_t ReadU64() override;
    int64_t ReadI64() override;
    float ReadFloat() override;
    double ReadDouble() override;

    // Raises the fatal SerializerError when the stream has been closed.
    void CheckFile();

private:
    template <class T> T ReadInteger();

    std::FILE* file;
    uint32_t swapBytes;
};
} // namespace FileSystem
