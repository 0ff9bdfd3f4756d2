/*
 * Reads sound files through libsndfile as 16-bit samples, either piece by piece with Decoder or
 * whole with DecodeFile, which uses a Decoder of its own. Open must succeed first: it fills the
 * format and admits mono or stereo files with a positive rate and length, which the callers'
 * divisions rely on.
 */
#include "Platform/Sound/SoundDecoder.h"

#include <sndfile.h>

#include <limits>

namespace Platform::Sound
{
namespace
{
// With no handle to ask after a failed open, libsndfile reports the error of that open through a
// null one. System errors are all reported as FileNotFound.
Result OpenError()
{
    switch (sf_error(nullptr))
    {
    case SF_ERR_SYSTEM:
        return Result::FileNotFound;
    case SF_ERR_MALFORMED_FILE:
        return Result::FileBad;
    default:
        return Result::FormatUnsupported;
    }
}
} // namespace

Decoder::~Decoder()
{
    if (file != nullptr)
        sf_close(file);
}

Result Decoder::Open(const char* path)
{
    SF_INFO info{};
    file = sf_open(path, SFM_READ, &info);
    if (file == nullptr)
        return OpenError();
    // More than two channels would need a down-mix that OpenAL's plain formats do not offer.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0)
    {
        sf_close(file);
        file = nullptr;
        return Result::FormatUnsupported;
    }
    format.channels = info.channels;
    format.sampleRate = info.samplerate;
    format.frames = info.frames;
    return Result::Ok;
}

int64_t Decoder::Read(int16_t* out, int64_t frames)
{
    if (file == nullptr)
        return -1;
    sf_count_t read = sf_readf_short(file, out, frames);
    // A short count alone is the normal end of the file; the error state tells it from a failed
    // read.
    if (read < frames && sf_error(file) != SF_ERR_NO_ERROR)
        return -1;
    return read;
}

bool Decoder::Rewind()
{
    return file != nullptr && sf_seek(file, 0, SEEK_SET) == 0;
}

bool Decoder::Seek(int64_t frame)
{
    // sf_seek returns the new position or -1, so a seek that lands elsewhere counts as failed.
    return file != nullptr && sf_seek(file, frame, SEEK_SET) == frame;
}

Result DecodeFile(const char* path, std::vector<int16_t>& samples, DecodedFormat& format)
{
    Decoder decoder;
    Result opened = decoder.Open(path);
    if (opened != Result::Ok)
        return opened;
    format = decoder.Format();
    // One OpenAL buffer holds at most INT_MAX bytes.
    const int64_t limit = std::numeric_limits<int32_t>::max() / (2 * format.channels);
    // For stereo the limit is 2147483647 / 4 = 536870911 frames. Checking before the resize also
    // avoids the huge allocation.
    if (format.frames > limit)
        return Result::FormatUnsupported;
    samples.resize(static_cast<size_t>(format.frames * format.channels));
    int64_t read = decoder.Read(samples.data(), format.frames);
    if (read <= 0)
        return Result::FileBad;
    // Some formats report an estimate of their length.
    format.frames = read;
    // Drops the unread tail, so the samples match the corrected frame count and a loop has no gap
    // at its end.
    samples.resize(static_cast<size_t>(read * format.channels));
    return Result::Ok;
}
} // namespace Platform::Sound
