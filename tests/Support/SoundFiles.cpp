/*
 * Writes test tones with libsndfile, reads recordings back and measures them. ReadRecording
 * supplies the samples, FindBursts turns them into spans, and the spans go to GroupBursts for
 * counting or to the amplitude and frequency functions. Spans are sample indices, so they must lie
 * within the recording they are used with.
 */
#include "Support/SoundFiles.h"

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace TestSupport
{
namespace
{
constexpr int kRate = 48000;

// The suffix match is case-sensitive, and any other extension, or none, gives WAV.
int FormatFor(const std::string& path)
{
    auto endsWith = [&path](const char* suffix)
    {
        std::string s = suffix;
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".ogg"))
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (endsWith(".flac"))
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// The middle 80% of a span.
Span Middle(Span span)
{
    // A span from 1000 to 2000 becomes 1100 to 1900, which keeps onsets and fades out of the
    // measurement. Spans under 10 samples stay whole.
    size_t margin = (span.end - span.begin) / 10;
    return {span.begin + margin, span.end - margin};
}
} // namespace

bool WriteTones(const std::string& path, const std::vector<ToneSegment>& segments)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = FormatFor(path);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> samples;
    for (const ToneSegment& segment : segments)
    {
        size_t count = static_cast<size_t>(std::lround(segment.seconds * kRate));
        for (size_t i = 0; i < count; ++i)
        {
            // The phase restarts at zero in each segment.
            double phase = 2.0 * std::numbers::pi * segment.frequency * static_cast<double>(i) / kRate;
            samples.push_back(static_cast<float>(segment.amplitude * std::sin(phase)));
        }
    }
    bool written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                   static_cast<sf_count_t>(samples.size());
    sf_close(file);
    return written;
}

Recording ReadRecording(const std::string& path)
{
    Recording recording;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return recording;
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    recording.rate = info.samplerate;
    // Frames are interleaved: with two channels, samples 0, 2 and 4 belong to the first. Fewer
    // frames may have been read than the file announced.
    for (sf_count_t i = 0; i < read; ++i)
        recording.samples.push_back(frames[static_cast<size_t>(i * info.channels)]);
    return recording;
}

std::vector<Span> FindBursts(const Recording& recording, float threshold, double minGapSeconds)
{
    std::vector<Span> bursts;
    const size_t minGap = static_cast<size_t>(minGapSeconds * recording.rate);
    size_t lastLoud = 0;
    bool inBurst = false;
    for (size_t i = 0; i < recording.samples.size(); ++i)
    {
        if (std::fabs(recording.samples[i]) < threshold)
            continue;
        // The distance counts from the last loud sample: with a minGap of 480, 479 quiet samples
        // are joined and 480 start a new burst.
        if (inBurst && i - lastLoud <= minGap)
            bursts.back().end = i + 1;
        else
            bursts.push_back({i, i + 1});
        inBurst = true;
        lastLoud = i;
    }
    return bursts;
}

std::vector<size_t> GroupBursts(const std::vector<Span>& bursts, int rate, double gapSeconds)
{
    std::vector<size_t> groups;
    const size_t gap = static_cast<size_t>(gapSeconds * rate);
    for (size_t i = 0; i < bursts.size(); ++i)
    {
        // The difference is unsigned, so the bursts must be in order and must not overlap, as
        // FindBursts returns them.
        if (i == 0 || bursts[i].begin - bursts[i - 1].end >= gap)
            groups.push_back(0);
        ++groups.back();
    }
    return groups;
}

double SineAmplitude(const Recording& recording, Span span)
{
    Span middle = Middle(span);
    double sum = 0.0;
    for (size_t i = middle.begin; i < middle.end; ++i)
        sum += static_cast<double>(recording.samples[i]) * recording.samples[i];
    // The mean square of a sine is half its squared peak, so a mean square of 0.125 gives a peak
    // of 0.5.
    return std::sqrt(2.0 * sum / static_cast<double>(middle.end - middle.begin));
}

double ZeroCrossingFrequency(const Recording& recording, Span span)
{
    Span middle = Middle(span);
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = middle.begin + 1; i < middle.end; ++i)
    {
        if (recording.samples[i - 1] < 0.0f && recording.samples[i] >= 0.0f)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // Crossings enclose one period fewer than their number: 11 crossings over 1000 samples at
    // 48000 Hz give 10 * 48000 / 1000 = 480 Hz.
    return static_cast<double>(crossings - 1) * recording.rate / static_cast<double>(last - first);
}

double ComponentAmplitude(const Recording& recording, Span span, double frequency)
{
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    const size_t n = span.end - span.begin;
    for (size_t i = 0; i < n; ++i)
    {
        double w =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / recording.rate;
        sum += w * static_cast<double>(recording.samples[span.begin + i]) * std::polar(1.0, -phase);
        weights += w;
    }
    // A real sine splits evenly between its positive and negative frequency, hence the factor 2.
    // Dividing by the summed weights undoes the window's attenuation.
    return 2.0 * std::abs(sum) / weights;
}
} // namespace TestSupport
