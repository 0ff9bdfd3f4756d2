#pragma once

#include <string>
#include <vector>

namespace TestSupport
{
// One piece of a test sound: a sine of `frequency` Hz (0 for silence) at `amplitude` for `seconds`.
struct ToneSegment
{
    double frequency;
    double amplitude;
    double seconds;
};

// Writes the segments one after another as a mono file at 48000 Hz; the format follows the extension
// (".wav" 16-bit PCM, ".ogg" Vorbis, ".flac"). False when the file could not be written.
bool WriteTones(const std::string& path, const std::vector<ToneSegment>& segments);

// The first channel of a sound file as floats, and its rate in Hz; empty when it cannot be read.
struct Recording
{
    std::vector<float> samples;
    int rate = 0;
};
Recording ReadRecording(const std::string& path);

// A stretch of samples [begin, end).
struct Span
{
    size_t begin;
    size_t end;
    double Seconds(int rate) const { return static_cast<double>(end - begin) / rate; }
};

// The stretches louder than `threshold`, joined across quiet gaps shorter than `minGapSeconds`.
std::vector<Span> FindBursts(const Recording& recording, float threshold, double minGapSeconds);
// Groups bursts separated by less than `gapSeconds`: the number of bursts in each group.
std::vector<size_t> GroupBursts(const std::vector<Span>& bursts, int rate, double gapSeconds);
// The peak amplitude of a sine from the RMS of the middle of the span.
double SineAmplitude(const Recording& recording, Span span);
// The frequency in Hz from the rising zero crossings in the middle of the span.
double ZeroCrossingFrequency(const Recording& recording, Span span);
// The amplitude of the component at `frequency` Hz in the span (Hann-windowed single-bin DFT).
double ComponentAmplitude(const Recording& recording, Span span, double frequency);
} // namespace TestSupport
