/*
 * Opens and closes the OpenAL output, runs the thread that keeps the channels moving, and guards
 * the shared State with one mutex. CreateSystem makes an idle State, the settings can change until
 * Init opens the output and starts the worker, and Release joins that worker before it frees
 * anything. The public calls in between reach the State through LockedState, which takes the
 * mutex, makes the context current and clears it on the way out. The worker and Update both go
 * through UpdateChannels, so playback moves on even when the caller does not call Update.
 */
#include "Platform/Sound/SoundState.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform::Sound
{
namespace
{
constexpr auto kWorkerPeriod = std::chrono::milliseconds(5);
// The silent output renders at most this far behind the clock (seconds); the rest is dropped.
constexpr double kMaxRenderLag = 0.25;
constexpr ALCsizei kRenderChunk = 1024; // frames

// Counts the names OpenAL lists for its output devices, using the fuller list when the driver
// offers it. "A\0B\0\0" gives 2.
int32_t CountDevices()
{
    const ALCchar* names = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
        names = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    else
        names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    int32_t count = 0;
    // A list of names, each ended by a zero, the list by an empty name.
    for (const ALCchar* name = names; name != nullptr && *name != '\0'; name += std::strlen(name) + 1)
        ++count;
    // GetNumDrivers calls this only with a real device open, so an absent or empty list still
    // counts as one.
    return count > 0 ? count : 1;
}

// Runs `probe` with standard error sent to /dev/null. Looking for a device that is not there makes ALSA
// and OpenAL print their own diagnostics there; the caller learns the outcome from the result.
template <class Probe> auto Quietly(Probe probe)
{
    // Text already buffered must reach the real stream before the switch, and the probe's own text
    // must be flushed before the switch back.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without both descriptors nothing is redirected: the probe still runs, only with its messages
    // visible.
    if (saved >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    auto result = probe();
    std::fflush(stderr);
    if (saved >= 0 && null >= 0)
        dup2(saved, STDERR_FILENO);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return result;
}

// Asks for the extensions without a device, so this can run before one is open. Pointers of an
// absent extension stay null, which MakeCurrent and OpenOutput test for.
void LoadExtensions(AlcExtensions& alc)
{
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE)
        alc.setThreadContext = reinterpret_cast<decltype(alc.setThreadContext)>(
            alcGetProcAddress(nullptr, "alcSetThreadContext"));
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE)
    {
        alc.loopbackOpenDevice = reinterpret_cast<decltype(alc.loopbackOpenDevice)>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        alc.renderSamples =
            reinterpret_cast<decltype(alc.renderSamples)>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    }
}

// Selects the context for the calling thread alone when the extension is there, otherwise for the
// whole process. A null context deselects.
void MakeCurrent(State& state, ALCcontext* context)
{
    if (state.alc.setThreadContext != nullptr)
        state.alc.setThreadContext(context);
    else
        alcMakeContextCurrent(context);
}

// Feeds the channels every few milliseconds and, for the silent output, mixes in real time into a
// scratch buffer, so that channels advance and end as they would on a device.
void RunWorker(State* state)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int64_t rendered = 0;
    // Room for one chunk in stereo, 2048 floats; mono output fills half of it.
    std::vector<float> scratch(static_cast<size_t>(kRenderChunk) * 2);
    // Init starts this thread while holding the mutex, so the worker waits here until Init has
    // returned.
    std::unique_lock<std::mutex> lock(state->mutex);
    MakeCurrent(*state, state->context);
    while (!state->stopping)
    {
        UpdateChannels(*state);
        if (state->loopback)
        {
            // Mixing runs unlocked so that other threads can use the state meanwhile. The device
            // and the sample rate stay valid: Release joins this thread before closing the device,
            // and the rate is fixed once initialised.
            lock.unlock();
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // Counted from the thread's start rather than from the last round, so rounding does
            // not add up over time.
            const int64_t due = static_cast<int64_t>(elapsed * state->sampleRate);
            const int64_t lagLimit = static_cast<int64_t>(kMaxRenderLag * state->sampleRate);
            // After 1 s at 48000 Hz, due is 48000 and lagLimit 12000. If only 30000 frames were
            // rendered, the count jumps to 36000, dropping 6000, and the loop below renders the
            // other 12000 in twelve calls, the last of 736 frames.
            if (due - rendered > lagLimit)
                rendered = due - lagLimit;
            while (rendered < due)
            {
                ALCsizei frames = static_cast<ALCsizei>(std::min<int64_t>(due - rendered, kRenderChunk));
                state->alc.renderSamples(state->device, scratch.data(), frames);
                rendered += frames;
            }
            lock.lock();
        }
        // Gives up the mutex for up to 5 ms, which is when other threads get in; Release cuts the
        // wait short through the predicate.
        state->wake.wait_for(lock, kWorkerPeriod, [state] { return state->stopping; });
    }
    MakeCurrent(*state, nullptr);
}

// Opens the device and context for the chosen output and leaves the context current. On failure it
// leaves no device or context behind, so Init can be tried again with the same or other settings.
Result OpenOutput(State& state)
{
    // SpeakerMode::Default counts as stereo here.
    const int32_t channelsWanted = state.speakerMode == SpeakerMode::Mono ? 1 : 2;
    if (state.output == OutputType::NoSound)
    {
        if (state.alc.loopbackOpenDevice == nullptr || state.alc.renderSamples == nullptr)
            return Result::OutputInit;
        state.device = state.alc.loopbackOpenDevice(nullptr);
        if (state.device == nullptr)
            return Result::OutputInit;
        state.loopback = true;
        // A loopback device has no hardware format to fall back on, so layout, sample type and
        // rate are all given. Float samples match the worker's scratch buffer.
        const ALCint attributes[] = {
            ALC_FORMAT_CHANNELS_SOFT,
            channelsWanted == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
            ALC_FORMAT_TYPE_SOFT,
            ALC_FLOAT_SOFT,
            ALC_FREQUENCY,
            state.sampleRate,
            0,
        };
        state.context = alcCreateContext(state.device, attributes);
    }
    else
    {
        // Ownership of the probed device moves to `device`, so it is closed once. The silent
        // branch leaves `probed` alone, and Release closes it.
        state.device = state.probed != nullptr ? state.probed : alcOpenDevice(nullptr);
        state.probed = nullptr;
        if (state.device == nullptr)
            return Result::OutputInit;
        // A real device's speaker layout is OpenAL's choice (its configuration), not the caller's.
        const ALCint attributes[] = {ALC_FREQUENCY, state.sampleRate, 0};
        state.context = alcCreateContext(state.device, attributes);
    }
    if (state.context == nullptr)
    {
        alcCloseDevice(state.device);
        state.device = nullptr;
        state.loopback = false;
        return Result::OutputInit;
    }
    // LockedState found no context when Init locked the state, so it is made current here; the AL
    // extension query needs one.
    MakeCurrent(state, state.context);
    state.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    return Result::Ok;
}
} // namespace

const char* ResultText(Result result)
{
    switch (result)
    {
    case Result::Ok:
        return "No errors.";
    case Result::InvalidHandle:
        return "The sound object is missing, was released, or its channel has ended.";
    case Result::InvalidParam:
        return "An argument is out of range.";
    case Result::FileNotFound:
        return "The sound file could not be opened.";
    case Result::FormatUnsupported:
        return "The sound file's format is not supported (or it has more than two channels).";
    case Result::FileBad:
        return "The sound file could not be decoded.";
    case Result::OutputInit:
        return "The audio output could not be opened.";
    case Result::Uninitialized:
        return "The sound system is not initialised.";
    case Result::Initialized:
        return "The sound system is already initialised.";
    case Result::ChannelsExhausted:
        return "Every channel of the audio output is in use.";
    case Result::Memory:
        return "The audio output could not allocate a buffer.";
    }
    // Reached by values outside the enum. A new result code needs its own case above, or it ends
    // up here too.
    return nullptr;
}

LockedState::LockedState(const std::weak_ptr<State>& weak) : state(weak.lock())
{
    Enter();
}

LockedState::LockedState(const std::shared_ptr<State>& shared) : state(shared)
{
    Enter();
}

LockedState::~LockedState()
{
    // The context is current only while the state is locked.
    if (state != nullptr && state->context != nullptr)
        MakeCurrent(*state, nullptr);
}

void LockedState::Enter()
{
    if (state == nullptr)
        return;
    // The mutex comes before the context, and the destructor undoes them in reverse: its body
    // clears the context, then the members release the lock and finally the State that holds the
    // mutex.
    lock = std::unique_lock<std::mutex>(state->mutex);
    if (state->released)
    {
        // Unlocked before the reset, since this may be the last reference and would destroy the
        // mutex while it is held.
        lock.unlock();
        state.reset();
        return;
    }
    if (state->context != nullptr)
        MakeCurrent(*state, state->context);
}

Result CreateSystem(System& system)
{
    // A system still in use is shut down first; the InvalidHandle from an empty one is of no
    // interest.
    system.Release();
    system.state = std::make_shared<State>();
    // The first OpenAL call loads its output backends.
    Quietly(
        [&system]
        {
            // Quietly stores what its probe returns, so the lambda has to return some value.
            LoadExtensions(system.state->alc);
            return 0;
        });
    return Result::Ok;
}

System::~System()
{
    Release();
}

Result System::GetNumDrivers(int32_t& count) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (locked->initialised)
    {
        count = locked->loopback ? 0 : CountDevices();
        return Result::Ok;
    }
    // Opened once and kept, so repeated calls do not reopen it. A failed open leaves null, and the
    // next call tries again.
    if (locked->probed == nullptr)
        locked->probed = Quietly([] { return alcOpenDevice(nullptr); });
    count = locked->probed != nullptr ? Quietly(CountDevices) : 0;
    return Result::Ok;
}

Result System::SetSoftwareFormat(int32_t sampleRate, SpeakerMode speakerMode, int32_t rawSpeakers) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (locked->initialised)
        return Result::Initialized;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || rawSpeakers != 0)
        return Result::InvalidParam;
    if (speakerMode != SpeakerMode::Default && speakerMode != SpeakerMode::Mono &&
        speakerMode != SpeakerMode::Stereo)
        return Result::InvalidParam;
    // Stored only after all the checks, so a refused call changes neither setting.
    locked->sampleRate = sampleRate;
    locked->speakerMode = speakerMode;
    return Result::Ok;
}

Result System::SetOutput(OutputType output) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (locked->initialised)
        return Result::Initialized;
    if (output != OutputType::Auto && output != OutputType::NoSound)
        return Result::InvalidParam;
    locked->output = output;
    return Result::Ok;
}

Result System::Init(int32_t maxChannels, InitFlags flags) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (locked->initialised)
        return Result::Initialized;
    if (maxChannels < 1 || flags != InitFlags::Normal)
        return Result::InvalidParam;
    Result opened = OpenOutput(*locked);
    if (opened != Result::Ok)
        return opened;
    locked->maxChannels = maxChannels;
    locked->initialised = true;
    // The thread gets a plain pointer and does not keep the State alive; Release holds a reference
    // until it has joined.
    locked->worker = std::thread(RunWorker, &*locked);
    return Result::Ok;
}

Result System::CreateChannelGroup(const char* name, ChannelGroup& group) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (!locked->initialised)
        return Result::Uninitialized;
    if (name == nullptr)
        return Result::InvalidParam;
    GroupState created;
    created.name = name;
    locked->groups.push_back(std::move(created));
    group.state = state;
    // The handle has an index but no generation, so a group's place in the vector must not change
    // or be reused. Names are not compared: the same name twice makes two groups.
    group.index = static_cast<uint32_t>(locked->groups.size() - 1);
    return Result::Ok;
}

Result System::Update() const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (!locked->initialised)
        return Result::Uninitialized;
    UpdateChannels(*locked);
    return Result::Ok;
}

Result System::Release()
{
    if (state == nullptr)
        return Result::InvalidHandle;
    std::shared_ptr<State> releasing = std::move(state);
    {
        std::lock_guard<std::mutex> guard(releasing->mutex);
        if (releasing->released)
            return Result::InvalidHandle;
        // Set under the mutex so the worker cannot miss it between testing the predicate and going
        // to sleep. The lock must be gone before the join, because the worker needs it to wake and
        // leave.
        releasing->stopping = true;
    }
    releasing->wake.notify_all();
    if (releasing->worker.joinable())
        releasing->worker.join();

    std::lock_guard<std::mutex> guard(releasing->mutex);
    State& s = *releasing;
    if (s.context != nullptr)
    {
        MakeCurrent(s, s.context);
        // Channels end before the sounds' buffers are deleted, as OpenAL refuses to delete a
        // buffer still attached to a source.
        for (ChannelState& channel : s.channels)
        {
            if (channel.live)
                EndChannel(s, channel);
        }
        for (SoundState& sound : s.sounds)
        {
            if (sound.live && sound.buffer != 0)
                alDeleteBuffers(1, &sound.buffer);
            sound.live = false;
        }
        if (!s.idleSources.empty())
            alDeleteSources(static_cast<ALsizei>(s.idleSources.size()), s.idleSources.data());
        s.idleSources.clear();
        // OpenAL wants a context deselected before it is destroyed, and destroyed before its
        // device is closed.
        MakeCurrent(s, nullptr);
        alcDestroyContext(s.context);
        s.context = nullptr;
    }
    if (s.device != nullptr)
        alcCloseDevice(s.device);
    if (s.probed != nullptr)
        alcCloseDevice(s.probed);
    s.device = nullptr;
    s.probed = nullptr;
    // Threads already waiting for the mutex with a reference of their own see this in
    // LockedState::Enter and get an empty state.
    s.released = true;
    return Result::Ok;
}
} // namespace Platform::Sound
