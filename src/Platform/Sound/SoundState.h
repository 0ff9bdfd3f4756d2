#pragma once

// The inside of the sound layer: the objects behind the handles and the OpenAL state. Only the layer's
// own files include this.
#include "Platform/Sound/SoundDecoder.h"
#include "Platform/Sound/SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Sound
{
struct GroupState
{
    std::string name;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool paused = false;
};

struct SoundState
{
    uint32_t generation = 1;
    bool live = false;
    bool stream = false;
    Mode mode = Mode::Default;
    std::string path;
    DecodedFormat format;
    ALuint buffer = 0; // the whole sound; 0 for a stream
};

struct ChannelState
{
    uint32_t generation = 1;
    bool live = false;
    uint32_t sound = 0; // index into the sounds
    uint32_t group = 0; // index into the groups
    ALuint source = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool paused = false;
    bool started = false; // the source was told to play once
    Mode mode = Mode::LoopOff;
    int32_t loopCount = -1;
    uint32_t passes = 0;     // passes queued (a sound) or begun by the reader (a stream)
    int64_t queueStart = 0;  // frames played before the oldest buffer still queued
    int64_t startOffset = 0; // where in its queue a source not yet started begins
    // A stream's own reader and its buffers not queued at the moment.
    std::unique_ptr<Decoder> decoder;
    std::vector<ALuint> streamBuffers; // every buffer the channel owns
    std::vector<ALuint> idleBuffers;
    bool readerDone = false;   // the reader gave its last pass, or failed
    bool readerFailed = false; // a read error: no more passes whatever the loop says
};

// Thread-local context selection (ALC_EXT_thread_local_context) and the loopback device that stands
// for the silent output (ALC_SOFT_loopback).
struct AlcExtensions
{
    ALCboolean(ALC_APIENTRY* setThreadContext)(ALCcontext*) = nullptr;
    ALCdevice*(ALC_APIENTRY* loopbackOpenDevice)(const ALCchar*) = nullptr;
    void(ALC_APIENTRY* renderSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
};

struct State
{
    std::mutex mutex;
    AlcExtensions alc;
    ALCdevice* probed = nullptr; // the default device opened to count drivers, kept for Init
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool initialised = false;
    bool released = false;
    int32_t sampleRate = 48000;
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    OutputType output = OutputType::Auto;
    int32_t maxChannels = 0;
    bool directChannels = false; // AL_SOFT_direct_channels: stereo files reach the speakers unmixed

    std::vector<GroupState> groups;
    std::vector<SoundState> sounds;
    std::vector<ChannelState> channels;
    std::vector<ALuint> idleSources;
    uint32_t sourceCount = 0;
    FailedFiles failedFiles;

    std::thread worker;
    std::condition_variable wake;
    bool stopping = false;
};

// The state locked, with its context current on this thread; empty (null state) when the system is
// gone or released.
class LockedState
{
public:
    explicit LockedState(const std::weak_ptr<State>& weak);
    explicit LockedState(const std::shared_ptr<State>& shared);
    ~LockedState();
    LockedState(const LockedState&) = delete;
    LockedState& operator=(const LockedState&) = delete;
    State* operator->() const { return state.get(); }
    State& operator*() const { return *state; }
    explicit operator bool() const { return state != nullptr; }

private:
    void Enter();
    std::shared_ptr<State> state;
    std::unique_lock<std::mutex> lock;
};

// Channel work shared by the system, the handles and the worker thread; the state is locked.
// Sets the source's gain, pitch and pause from the channel and its group.
void ApplyChannel(State& state, ChannelState& channel);
// Refills the channel's queue and restarts a source that ran dry; true when the channel has ended.
bool FeedChannel(State& state, ChannelState& channel);
// Stops the channel and frees its source and buffers; its handles go stale.
void EndChannel(State& state, ChannelState& channel);
// Feeds every live channel and ends the finished ones.
void UpdateChannels(State& state);
// Whether a volume or pitch factor is finite and 0 or more.
bool ValidFactor(float value);
} // namespace Platform::Sound
