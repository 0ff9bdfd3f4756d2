#pragma once

#include "Platform/Sound/SoundTypes.h"

#include <cstdint>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// Reading sound files through libsndfile into 16-bit interleaved samples.
namespace Platform::Sound
{
struct DecodedFormat
{
    int32_t channels = 0;   // 1 or 2
    int32_t sampleRate = 0; // Hz
    int64_t frames = 0;     // frames of one pass
};

class Decoder
{
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    Result Open(const char* path);
    const DecodedFormat& Format() const { return format; }
    // Reads up to `frames` frames into `out` (room for frames * channels samples); the frames read,
    // fewer at the end of the file, -1 on a read error.
    int64_t Read(int16_t* out, int64_t frames);
    // Back to the first frame.
    bool Rewind();
    // To the frame `frame` of the pass.
    bool Seek(int64_t frame);

private:
    SNDFILE* file = nullptr;
    DecodedFormat format;
};

// The whole file decoded.
Result DecodeFile(const char* path, std::vector<int16_t>& samples, DecodedFormat& format);
} // namespace Platform::Sound
