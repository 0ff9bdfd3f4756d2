#include "Platform/Sound/SoundDecoder.h"

#include "Platform/RegularFile.h"

#include <sndfile.h>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Sound
{
namespace
{
// Paths remembered as failed; past this the oldest by name goes.
constexpr size_t kMaxFailedFiles = 256;
// A whole sound is decoded in steps of this many frames, so memory follows what the file holds, not
// what its header claims.
constexpr int64_t kDecodeStep = 65536;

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

int64_t Nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}
} // namespace

Result FailedFiles::Find(const std::string& path, const FileIdentity& identity) const
{
    auto found = entries.find(path);
    if (found == entries.end() || !(found->second.identity == identity))
        return Result::Ok;
    return found->second.result;
}

void FailedFiles::Add(const std::string& path, const FileIdentity& identity, Result result)
{
    if (entries.size() >= kMaxFailedFiles && entries.find(path) == entries.end())
        entries.erase(entries.begin());
    entries[path] = Entry{identity, result};
}

Decoder::~Decoder()
{
    Close();
}

void Decoder::Close()
{
    if (file != nullptr)
        sf_close(file);
    file = nullptr;
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}

Result Decoder::Open(const char* path, FailedFiles* failed)
{
    Close();
    struct stat status = {};
    int error = 0;
    descriptor = Platform::OpenRegularFile(path, false, status, error);
    if (descriptor < 0)
        return Result::FileNotFound;
    const FileIdentity identity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                                static_cast<int64_t>(status.st_size), Nanoseconds(status.st_mtim),
                                Nanoseconds(status.st_ctim)};
    Result known = failed != nullptr ? failed->Find(path, identity) : Result::Ok;
    Result result = known != Result::Ok ? known : OpenDescriptor();
    if (result != Result::Ok)
    {
        Close();
        if (failed != nullptr)
            failed->Add(path, identity, result);
    }
    return result;
}

Result Decoder::OpenDescriptor()
{
    SF_INFO info{};
    // The descriptor stays ours: Close closes it after the file.
    file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (file == nullptr)
        return OpenError();
    // More than two channels would need a down-mix that OpenAL's plain formats do not offer.
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.samplerate < kMinSampleRate ||
        info.samplerate > kMaxSampleRate)
        return Result::FormatUnsupported;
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

Result DecodeFile(const char* path, std::vector<int16_t>& samples, DecodedFormat& format, FailedFiles* failed)
{
    // Only the open is remembered as failed: a file too long or broken part-way still plays as a stream.
    Decoder decoder;
    Result opened = decoder.Open(path, failed);
    if (opened != Result::Ok)
        return opened;
    format = decoder.Format();
    // One OpenAL buffer holds at most INT_MAX bytes.
    const int64_t limit = std::numeric_limits<int32_t>::max() / (2 * format.channels);
    if (format.frames > limit)
        return Result::FormatUnsupported;
    samples.clear();
    int64_t decoded = 0;
    while (decoded < format.frames)
    {
        const int64_t step = std::min(kDecodeStep, format.frames - decoded);
        samples.resize(static_cast<size_t>((decoded + step) * format.channels));
        int64_t read = decoder.Read(samples.data() + decoded * format.channels, step);
        if (read < 0)
            return Result::FileBad;
        decoded += read;
        if (read < step)
            break;
    }
    if (decoded == 0)
        return Result::FileBad;
    // Some formats report an estimate of their length.
    format.frames = decoded;
    samples.resize(static_cast<size_t>(decoded * format.channels));
    return Result::Ok;
}
} // namespace Platform::Sound
