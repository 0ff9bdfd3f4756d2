#include "FuzzInput.h"

#include "Platform/Sound/SoundDecoder.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using namespace Platform::Sound;

// libsndfile is not built with coverage, so libFuzzer sees only the engine's few branches. Each of these
// functions counts as a feature of its own: the container, the outcome and the decoded format of an
// input reach one each, so the corpus keeps inputs of every kind.
template <size_t N> __attribute__((noinline)) void Seen()
{
    static volatile int hits = 0;
    hits = hits + 1;
}

template <size_t... N> constexpr auto SeenTable(std::index_sequence<N...>)
{
    return std::array<void (*)(), sizeof...(N)>{&Seen<N>...};
}
constexpr auto kSeen = SeenTable(std::make_index_sequence<48>());

size_t Container(const uint8_t* data, size_t size)
{
    const char* const magic[] = {"RIFF", "OggS", "fLaC"};
    for (size_t i = 0; i < 3; ++i)
    {
        if (size >= 4 && std::memcmp(data, magic[i], 4) == 0)
            return i;
    }
    return 3;
}

void Note(size_t container, Result result, const DecodedFormat* format)
{
    kSeen[container * 8 + (static_cast<size_t>(result) & 7)]();
    if (format == nullptr)
        return;
    kSeen[32 + std::min<size_t>(std::bit_width(static_cast<uint64_t>(format->frames)), 13)]();
    kSeen[46 + (format->channels == 2 ? 1 : 0)]();
}
} // namespace

// Decodes the input as a sound file through the sound layer's decoder: whole, as a sound is loaded, then
// the way a looped stream reads it (reads at the end of a pass rewind) with a seek into the middle.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = WriteInputFile(data, size, "sound");
    const size_t container = Container(data, size);
    std::vector<int16_t> samples;
    DecodedFormat whole;
    const Result decoded = DecodeFile(path.c_str(), samples, whole);
    Note(container, decoded, decoded == Result::Ok ? &whole : nullptr);
    if (decoded == Result::Ok)
    {
        if (whole.frames <= 0 || samples.size() != static_cast<size_t>(whole.frames * whole.channels))
            std::abort();
        volatile int16_t edge = samples.front() ^ samples.back();
        (void)edge;
    }
    Decoder decoder;
    if (decoder.Open(path.c_str()) != Result::Ok)
        return 0;
    const DecodedFormat& format = decoder.Format();
    if (format.channels < 1 || format.channels > 2 || format.sampleRate < kMinSampleRate ||
        format.sampleRate > kMaxSampleRate || format.frames <= 0)
        std::abort();
    constexpr int64_t kRead = 4096;
    std::vector<int16_t> buffer(static_cast<size_t>(kRead * format.channels));
    for (int i = 0; i < 8; ++i)
    {
        const int64_t read = decoder.Read(buffer.data(), kRead);
        if (read < 0 || read > kRead)
            break;
        if (read < kRead && !decoder.Rewind())
            break;
    }
    if (decoder.Seek(format.frames / 2))
        decoder.Read(buffer.data(), kRead);
    return 0;
}
