#pragma once

#include "Platform/Sound/SoundTypes.h"

#include <cstdint>
#include <memory>

// The sound layer: a system that mixes channels into the output, channel groups, sounds decoded whole
// and streams decoded as they play, and the channels that play them. Output goes through OpenAL, files
// are read by libsndfile (WAV, OGG Vorbis, FLAC and the other formats it knows; one or two channels at
// 8000 to 192000 Hz). Only regular files are opened; a file whose open failed gives the same result
// without being opened by the decoder again until it changes (its size, times or inode).
//
// Objects are handles. A default-constructed handle, a handle whose object was released, a channel that
// has ended or was stopped, and every handle of a released system answer Result::InvalidHandle to every
// call and leave their outputs at the values they had. Handles may be copied freely.
//
// Loop count: a channel in Mode::LoopNormal with loop count n >= 0 plays its sound n + 1 times (n
// repeats after the first pass), then ends; a loop count of -1 repeats until the channel is stopped. In
// Mode::LoopOff the count is kept but the sound plays once. A count changed during playback applies to
// the passes not yet started.
//
// Groups: a channel's effective volume and pitch are its own times its group's; it is paused while
// either it or its group is paused.
//
// Threads: every call may come from any thread; the system's own thread keeps streams and loops fed, so
// they do not run dry while the caller is busy (a long level load), and renders the silent output.
namespace Platform::Sound
{
struct State;

class ChannelGroup
{
public:
    Result SetPaused(bool paused) const;
    Result SetVolume(float volume) const; // a factor, 0 or more
    Result SetPitch(float pitch) const;   // a factor of the playback rate, 0 or more
    Result GetPaused(bool& paused) const;
    Result GetVolume(float& volume) const;
    Result GetPitch(float& pitch) const;
    bool IsNull() const { return state.expired(); }
    // The same group of the same system.
    bool operator==(const ChannelGroup& other) const
    {
        return !state.owner_before(other.state) && !other.state.owner_before(state) && index == other.index;
    }

private:
    friend class System;
    friend class Channel;
    std::weak_ptr<State> state;
    uint32_t index = 0;
};

class Sound
{
public:
    // Stops every channel playing the sound, then frees it.
    Result Release() const;
    // The length of one pass, in milliseconds.
    Result GetLength(uint32_t& milliseconds) const;
    bool IsNull() const { return state.expired(); }

private:
    friend class System;
    std::weak_ptr<State> state;
    uint32_t index = 0;
    uint32_t generation = 0;
};

class Channel
{
public:
    // Whether the channel is still live: playing or paused. False (and InvalidHandle) once it ended.
    Result IsPlaying(bool& playing) const;
    Result Stop() const;
    Result SetPaused(bool paused) const;
    Result GetPaused(bool& paused) const;
    Result SetVolume(float volume) const; // a factor, 0 or more
    Result GetVolume(float& volume) const;
    Result SetPitch(float pitch) const; // a factor of the playback rate, 0 or more
    Result GetPitch(float& pitch) const;
    Result SetMode(Mode mode) const; // Default (LoopOff), LoopOff or LoopNormal
    Result GetMode(Mode& mode) const;
    Result GetChannelGroup(ChannelGroup& group) const;
    Result SetLoopCount(int32_t count) const; // -1 or more; see the loop count above
    Result GetLoopCount(int32_t& count) const;
    bool IsNull() const { return state.expired(); }

private:
    friend class System;
    std::weak_ptr<State> state;
    uint32_t index = 0;
    uint32_t generation = 0;
};

class System
{
public:
    System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    System(System&&) = default;
    System& operator=(System&&) = default;
    ~System();

    // The number of output devices; 0 when the default device cannot be opened (no sound card, a
    // server). The default device stays open for Init.
    Result GetNumDrivers(int32_t& count) const;
    // The mixing rate in Hz and the speaker layout, before Init. rawSpeakers must be 0.
    Result SetSoftwareFormat(int32_t sampleRate, SpeakerMode speakerMode, int32_t rawSpeakers) const;
    // The output, before Init.
    Result SetOutput(OutputType output) const;
    // Opens the output and starts the system's thread. maxChannels bounds the channels playing at once.
    Result Init(int32_t maxChannels, InitFlags flags) const;
    Result CreateChannelGroup(const char* name, ChannelGroup& group) const;
    // Decodes the whole file (path as the C library opens it). mode: Default, LoopOff or LoopNormal, the
    // loop mode of the channels that play it. On failure `sound` becomes a null handle.
    Result CreateSound(const char* path, Mode mode, Sound& sound) const;
    // Checks that the file decodes; every channel that plays the stream decodes it with a reader of its
    // own as it plays. On failure `sound` becomes a null handle.
    Result CreateStream(const char* path, Mode mode, Sound& sound) const;
    // A new channel playing the sound into the group, from its start; started paused when asked. On
    // failure `channel` becomes a null handle.
    Result PlaySound(const Sound& sound, const ChannelGroup& group, bool paused, Channel& channel) const;
    // Ends the channels that finished and feeds the others.
    Result Update() const;
    // Stops everything, frees every object and closes the output; every handle goes stale.
    Result Release();
    bool IsNull() const { return state == nullptr; }

private:
    friend Result CreateSystem(System& system);
    std::shared_ptr<State> state;
};

// A new system, not yet initialised, into `system`.
Result CreateSystem(System& system);
} // namespace Platform::Sound
