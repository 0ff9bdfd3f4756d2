#pragma once

#include "Platform/Sound/SoundTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// Reading sound files through libsndfile into 16-bit interleaved samples.
namespace Platform::Sound
{
// Sample rates a file may have: those the output mixes at. A header outside them is refused.
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 192000;

struct DecodedFormat
{
    int32_t channels = 0;   // 1 or 2
    int32_t sampleRate = 0; // Hz
    int64_t frames = 0;     // frames of one pass
};

// What tells one content of a file from another: a file that changes gets another identity.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileIdentity& other) const = default;
};

// Files whose open failed, so that a file tried again is not opened again until it changes.
// libsndfile leaks a few kilobytes on every failed open of some broken Ogg files.
class FailedFiles
{
public:
    // The result of the last failure of the file as it is now; Ok when it has not failed so.
    Result Find(const std::string& path, const FileIdentity& identity) const;
    void Add(const std::string& path, const FileIdentity& identity, Result result);

private:
    struct Entry
    {
        FileIdentity identity;
        Result result = Result::Ok;
    };
    std::map<std::string, Entry> entries;
};

class Decoder
{
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    // Opens a regular file (anything else is FileNotFound, at once). With `failed`, a file that failed
    // before and has not changed since gives the same result without being decoded, and a new failure
    // is recorded there.
    Result Open(const char* path, FailedFiles* failed = nullptr);
    const DecodedFormat& Format() const { return format; }
    // Reads up to `frames` frames into `out` (room for frames * channels samples); the frames read,
    // fewer at the end of the file, -1 on a read error.
    int64_t Read(int16_t* out, int64_t frames);
    // Back to the first frame.
    bool Rewind();
    // To the frame `frame` of the pass.
    bool Seek(int64_t frame);

private:
    Result OpenDescriptor();
    void Close();

    int descriptor = -1;
    SNDFILE* file = nullptr;
    DecodedFormat format;
};

// The whole file decoded; `failed` serves its open as with Decoder::Open.
Result DecodeFile(const char* path, std::vector<int16_t>& samples, DecodedFormat& format,
                  FailedFiles* failed = nullptr);
} // namespace Platform::Sound
