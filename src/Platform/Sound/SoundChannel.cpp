#include "Platform/Sound/SoundState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Sound
{
namespace
{
// About a second queued ahead, so a busy machine does not starve the output. Pause, stop, volume and
// pitch act on the source at once; a loop change takes back what was queued past it.
constexpr double kQueueAhead = 1.0; // seconds of a looped sound queued ahead of the play position
constexpr int32_t kMaxQueuedPasses = 64;
constexpr int32_t kStreamBuffers = 8;
constexpr int32_t kStreamChunksPerSecond = 8;                                // a stream buffer holds 0.125 s
constexpr int64_t kMaxStreamChunk = kMaxSampleRate / kStreamChunksPerSecond; // frames
// A looped stream shorter than a buffer starts at most this many passes in one; the rest go to the next.
constexpr int32_t kMaxPassesPerBuffer = 64;

ALenum Format16(int32_t channels)
{
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Total passes the channel may play, counted from its start and not from now. A loop count of 0
// gives 1 pass, 2 gives 3, and a negative count gives the largest uint32_t, which stands for
// endless. Outside LoopNormal the stored count is ignored.
uint32_t AllowedPasses(const ChannelState& channel)
{
    if (channel.mode != Mode::LoopNormal)
        return 1;
    if (channel.loopCount < 0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(channel.loopCount) + 1;
}

// The channel's pause and its group's pause are kept apart, so clearing one does not resume a
// channel that the other still holds.
bool EffectivelyPaused(const State& state, const ChannelState& channel)
{
    return channel.paused || state.groups[channel.group].paused;
}

ALint SourceInt(ALuint source, ALenum name)
{
    ALint value = 0;
    alGetSourcei(source, name, &value);
    return value;
}

// Queues the sound's single buffer once per pass. The same buffer name may sit in the queue many
// times, so looping needs no copies of the samples.
void FeedSound(State& state, ChannelState& channel)
{
    const SoundState& sound = state.sounds[channel.sound];
    ALint processed = SourceInt(channel.source, AL_BUFFERS_PROCESSED);
    // Each buffer taken off is one whole pass, so queueStart moves on by the full frame count and
    // stays the base for the source's own sample offset.
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel.source, 1, &buffer);
        channel.queueStart += sound.format.frames;
    }
    const double seconds = static_cast<double>(sound.format.frames) / sound.format.sampleRate;
    // Passes needed to cover kQueueAhead: a 0.3 s sound gives ceil(3.33) = 4, a 5 s sound gives 1
    // and is raised to 2 so that a follow-up is in place, and a 0.01 s sound gives 100 and is cut
    // to 64.
    const int32_t target =
        std::clamp(static_cast<int32_t>(std::ceil(kQueueAhead / seconds)), 2, kMaxQueuedPasses);
    ALint queued = SourceInt(channel.source, AL_BUFFERS_QUEUED);
    const uint32_t allowed = AllowedPasses(channel);
    // The loop limit wins over the target, so a sound that does not loop queues one pass even
    // though the target is at least 2.
    while (queued < target && channel.passes < allowed)
    {
        alSourceQueueBuffers(channel.source, 1, &sound.buffer);
        ++channel.passes;
        ++queued;
    }
}

// Decodes into one buffer, rewinding at the end of a pass while the loop allows; false when the reader
// has nothing more.
bool FillStreamBuffer(ChannelState& channel, ALuint buffer)
{
    const DecodedFormat& format = channel.decoder->Format();
    const int64_t chunk = std::clamp<int64_t>(format.sampleRate / kStreamChunksPerSecond, 1, kMaxStreamChunk);
    std::vector<int16_t> samples(static_cast<size_t>(chunk * format.channels));
    int64_t filled = 0;
    int32_t rewinds = 0;
    while (filled < chunk)
    {
        int64_t read = channel.decoder->Read(samples.data() + filled * format.channels, chunk - filled);
        // A file that gives nothing even from its start ends the reader instead of spinning.
        if (read < 0 || (read == 0 && rewinds > 0))
        {
            channel.readerDone = true;
            channel.readerFailed = true;
            break;
        }
        filled += read;
        if (filled == chunk || rewinds == kMaxPassesPerBuffer)
            break;
        // The end of a pass: the next one starts in the same buffer when the loop allows.
        if (channel.passes >= AllowedPasses(channel) || !channel.decoder->Rewind())
        {
            channel.readerDone = true;
            break;
        }
        ++channel.passes;
        ++rewinds;
    }
    if (filled == 0)
        return false;
    alBufferData(buffer, Format16(format.channels), samples.data(),
                 static_cast<ALsizei>(filled * format.channels * sizeof(int16_t)), format.sampleRate);
    alSourceQueueBuffers(channel.source, 1, &buffer);
    return true;
}

// A loop change after the reader gave its last pass: it goes on with the next pass.
void ResumeReader(ChannelState& channel)
{
    // Rewind stands last in the condition because it moves the reader: it must not run unless the
    // other tests have shown that another pass is due. A failed reader stays ended.
    if (channel.decoder == nullptr || !channel.readerDone || channel.readerFailed ||
        channel.passes >= AllowedPasses(channel) || !channel.decoder->Rewind())
        return;
    ++channel.passes;
    channel.readerDone = false;
}

// Length of a buffer from its size in bytes: 22048 bytes of stereo are 22048 / 4 = 5512 frames. It
// is asked of OpenAL because a stream's last buffer can be shorter than a chunk.
int64_t BufferFrames(ALuint buffer, int32_t channels)
{
    ALint bytes = 0;
    alGetBufferi(buffer, AL_SIZE, &bytes);
    return bytes / (channels * static_cast<int64_t>(sizeof(int16_t)));
}

// Moves played buffers to the idle list, adding their frames to queueStart, then refills idle ones
// until the reader is done or none is left.
void FeedStream(ChannelState& channel)
{
    ALint processed = SourceInt(channel.source, AL_BUFFERS_PROCESSED);
    while (processed-- > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel.source, 1, &buffer);
        channel.idleBuffers.push_back(buffer);
        channel.queueStart += BufferFrames(buffer, channel.decoder->Format().channels);
    }
    // The buffer leaves the idle list after it has been filled and queued, so one that got no data
    // stays there for a later refill.
    while (!channel.readerDone && !channel.idleBuffers.empty())
    {
        if (!FillStreamBuffer(channel, channel.idleBuffers.back()))
            break;
        channel.idleBuffers.pop_back();
    }
}

// Takes back the passes queued beyond what the loop now allows, so a loop change counts from the pass
// playing whatever was queued ahead. The pass playing finishes; play goes on from the same frame.
void Retract(State& state, ChannelState& channel)
{
    if (channel.passes <= AllowedPasses(channel))
        return;
    // The state from before the change decides how the position is read and whether the source is
    // started again at the end.
    const ALint before = SourceInt(channel.source, AL_SOURCE_STATE);
    const SoundState& sound = state.sounds[channel.sound];
    const int64_t passFrames =
        channel.decoder != nullptr ? channel.decoder->Format().frames : sound.format.frames;
    // A source that ran dry has played all it held.
    if (before == AL_STOPPED || passFrames <= 0)
        return;
    // A source not yet started reports no offset, only the one it was given. The position only moves
    // on, so nothing to take back now means nothing after the pause either.
    auto playPosition = [&]
    {
        return channel.queueStart +
               (before == AL_INITIAL ? channel.startOffset : SourceInt(channel.source, AL_SAMPLE_OFFSET));
    };
    // The pass playing is already the last one queued or begun. With passes of 1000 frames,
    // position 2300 lies in pass 2 counted from 0, so there is something to take back when passes
    // is above 3.
    if (static_cast<uint64_t>(playPosition() / passFrames) + 1 >= channel.passes)
        return;
    // Pausing freezes the offset, so the position read next is the one where play resumes.
    if (before == AL_PLAYING)
        alSourcePause(channel.source);
    const int64_t position = playPosition();
    const int64_t pass = position / passFrames;
    // Stopping marks the whole queue as processed, which OpenAL requires before the buffers can be
    // unqueued.
    alSourceStop(channel.source);
    std::vector<ALuint> queued(static_cast<size_t>(SourceInt(channel.source, AL_BUFFERS_QUEUED)));
    if (!queued.empty())
        alSourceUnqueueBuffers(channel.source, static_cast<ALsizei>(queued.size()), queued.data());
    // Back to AL_INITIAL: on a source left in AL_STOPPED, newly queued buffers would count as
    // processed and the feed would drop them unheard.
    alSourceRewind(channel.source);
    // Passes up to and including the one playing remain counted. At position 2300 with 1000 frames
    // per pass this gives 3, and feeding adds more if the loop allows.
    channel.passes = static_cast<uint32_t>(pass) + 1;
    channel.startOffset = 0;
    if (channel.decoder != nullptr)
    {
        // The buffers' decoded data is discarded. The reader seeks to the play position, frame 300
        // of the pass in the example, and decodes again from there, so queueStart is the exact
        // position and no start offset is needed.
        channel.idleBuffers.insert(channel.idleBuffers.end(), queued.begin(), queued.end());
        channel.queueStart = position;
        channel.readerDone = false;
        if (!channel.decoder->Seek(position % passFrames))
            channel.readerDone = channel.readerFailed = true;
        FeedStream(channel);
    }
    else
    {
        // A whole sound can be queued from its first frame alone, so queueStart is the start of
        // the pass, 2000 in the example, and the remaining 300 become the source's offset.
        channel.queueStart = pass * passFrames;
        alSourceQueueBuffers(channel.source, 1, &sound.buffer);
        FeedSound(state, channel);
        // Kept in the channel as well because a source in AL_INITIAL does not report it, and a
        // second loop change before play starts needs it.
        channel.startOffset = position % passFrames;
        alSourcei(channel.source, AL_SAMPLE_OFFSET, static_cast<ALint>(channel.startOffset));
    }
    // A source that was paused is left in AL_INITIAL, from where ApplyChannel starts it when the
    // pause ends.
    if (before == AL_PLAYING)
        alSourcePlay(channel.source);
}

// The channel behind a handle, fed and current; null when the handle is stale.
ChannelState* Resolve(State& state, uint32_t index, uint32_t generation)
{
    // Slots are reused, so the index alone does not identify a channel: EndChannel raises the
    // generation, and older handles to the slot fail the comparison below.
    if (index >= state.channels.size())
        return nullptr;
    ChannelState& channel = state.channels[index];
    if (!channel.live || channel.generation != generation)
        return nullptr;
    // Feeding first means a sound that has just finished is reported as a stale handle, without
    // waiting for the next UpdateChannels.
    if (FeedChannel(state, channel))
    {
        EndChannel(state, channel);
        return nullptr;
    }
    return &channel;
}

// Runs `change` on the live channel behind the handle, then applies its state to the source.
template <class Change>
Result WithChannel(const std::weak_ptr<State>& weak, uint32_t index, uint32_t generation, bool apply,
                   Change change)
{
    // The lock is held until return, which keeps the ChannelState pointer valid: PlaySound can
    // grow the channel vector and move its elements.
    LockedState locked(weak);
    if (!locked)
        return Result::InvalidHandle;
    ChannelState* channel = Resolve(*locked, index, generation);
    if (channel == nullptr)
        return Result::InvalidHandle;
    Result result = change(*channel);
    if (result == Result::Ok && apply)
        ApplyChannel(*locked, *channel);
    return result;
}
} // namespace

// Channel and group factors multiply, so 0.5 on both gives a gain of 0.25. It also runs for the
// members of a group after a group change, so it must be harmless to repeat.
void ApplyChannel(State& state, ChannelState& channel)
{
    const GroupState& group = state.groups[channel.group];
    alSourcef(channel.source, AL_GAIN, channel.volume * group.volume);
    alSourcef(channel.source, AL_PITCH, channel.pitch * group.pitch);
    const ALint sourceState = SourceInt(channel.source, AL_SOURCE_STATE);
    if (EffectivelyPaused(state, channel))
    {
        if (sourceState == AL_PLAYING)
            alSourcePause(channel.source);
    }
    else if (sourceState == AL_INITIAL || sourceState == AL_PAUSED)
    {
        alSourcePlay(channel.source);
        channel.started = true;
    }
    else if (sourceState == AL_STOPPED)
    {
        // Ran dry while paused: the feed drops what was played before it restarts the source.
        FeedChannel(state, channel);
    }
}

// The state is read, then the queue is refilled, then the source is restarted; the last step
// relies on the state from before the refill.
bool FeedChannel(State& state, ChannelState& channel)
{
    // Read first: a source stopped now has played all it holds, so every buffer it still holds is
    // unqueued below and a restart plays only new ones.
    const ALint before = SourceInt(channel.source, AL_SOURCE_STATE);
    if (channel.decoder != nullptr)
        FeedStream(channel);
    else
        FeedSound(state, channel);
    const ALint queued = SourceInt(channel.source, AL_BUFFERS_QUEUED);
    // Nothing was left to queue even after the refill, so the channel has ended. The caller must
    // call EndChannel, as nothing is released here.
    if (queued == 0)
        return true;
    // A source that ran dry while more was to come plays on from the new buffers.
    if (channel.started && before == AL_STOPPED && !EffectivelyPaused(state, channel))
        alSourcePlay(channel.source);
    return false;
}

// Resets the slot in place and does not erase it, so the indices held by other handles stay right.
// A sound's shared buffer belongs to its SoundState and is left alone.
void EndChannel(State& state, ChannelState& channel)
{
    // Order matters: OpenAL does not delete a buffer attached to a source, so the source is
    // stopped and its queue detached before alDeleteBuffers. The rewind hands the next user a
    // source in AL_INITIAL, not one that looks as if it ran dry.
    alSourceStop(channel.source);
    alSourcei(channel.source, AL_BUFFER, 0);
    alSourceRewind(channel.source);
    if (!channel.streamBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(channel.streamBuffers.size()), channel.streamBuffers.data());
    state.idleSources.push_back(channel.source);
    // The reset below would set the generation back to 1 and make old handles match again. It also
    // destroys the decoder, which closes the stream's file.
    const uint32_t next = channel.generation + 1;
    channel = ChannelState{};
    channel.generation = next;
}

void UpdateChannels(State& state)
{
    for (ChannelState& channel : state.channels)
    {
        if (channel.live && FeedChannel(state, channel))
            EndChannel(state, channel);
    }
}

Result System::PlaySound(const Sound& sound, const ChannelGroup& group, bool paused, Channel& channel) const
{
    channel = Channel{};
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    if (!locked->initialised)
        return Result::Uninitialized;
    State& s = *locked;
    if (sound.state.lock() != state || group.state.lock() != state || sound.index >= s.sounds.size() ||
        group.index >= s.groups.size())
        return Result::InvalidHandle;
    const SoundState& played = s.sounds[sound.index];
    if (!played.live || played.generation != sound.generation)
        return Result::InvalidHandle;

    std::unique_ptr<Decoder> decoder;
    if (played.stream)
    {
        // Every channel reads the stream with its own reader.
        decoder = std::make_unique<Decoder>();
        Result opened = decoder->Open(played.path.c_str(), &s.failedFiles);
        if (opened != Result::Ok)
            return opened;
    }

    ALuint source = 0;
    if (!s.idleSources.empty())
    {
        source = s.idleSources.back();
        s.idleSources.pop_back();
    }
    else
    {
        if (static_cast<int32_t>(s.sourceCount) >= s.maxChannels)
            return Result::ChannelsExhausted;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return Result::ChannelsExhausted;
        ++s.sourceCount;
        // Every channel is a plain two-dimensional voice: no position, no distance attenuation.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (s.directChannels)
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, played.format.channels == 2 ? AL_TRUE : AL_FALSE);

    std::vector<ALuint> buffers;
    if (decoder != nullptr)
    {
        buffers.resize(kStreamBuffers);
        alGetError();
        alGenBuffers(kStreamBuffers, buffers.data());
        if (alGetError() != AL_NO_ERROR)
        {
            s.idleSources.push_back(source);
            return Result::Memory;
        }
    }

    auto slot =
        std::find_if(s.channels.begin(), s.channels.end(), [](const ChannelState& c) { return !c.live; });
    if (slot == s.channels.end())
        slot = s.channels.emplace(s.channels.end());
    ChannelState& created = *slot;
    created.live = true;
    created.sound = sound.index;
    created.group = group.index;
    created.source = source;
    created.mode = played.mode == Mode::LoopNormal ? Mode::LoopNormal : Mode::LoopOff;
    created.paused = paused;
    created.passes = decoder != nullptr ? 1 : 0;
    created.decoder = std::move(decoder);
    created.streamBuffers = buffers;
    created.idleBuffers = buffers;
    FeedChannel(s, created);
    ApplyChannel(s, created);

    channel.state = state;
    channel.index = static_cast<uint32_t>(slot - s.channels.begin());
    channel.generation = created.generation;
    return Result::Ok;
}

// Playing means that the handle still resolves, so a paused channel counts as playing. A finished
// or stale one sets false and returns InvalidHandle.
Result Channel::IsPlaying(bool& playing) const
{
    Result result = WithChannel(state, index, generation, false, [](ChannelState&) { return Result::Ok; });
    playing = result == Result::Ok;
    return result;
}

Result Channel::Stop() const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    ChannelState* channel = Resolve(*locked, index, generation);
    if (channel == nullptr)
        return Result::InvalidHandle;
    EndChannel(*locked, *channel);
    return Result::Ok;
}

Result Channel::SetPaused(bool paused) const
{
    return WithChannel(state, index, generation, true,
                       [paused](ChannelState& channel)
                       {
                           channel.paused = paused;
                           return Result::Ok;
                       });
}

Result Channel::GetPaused(bool& paused) const
{
    return WithChannel(state, index, generation, false,
                       [&paused](ChannelState& channel)
                       {
                           paused = channel.paused;
                           return Result::Ok;
                       });
}

Result Channel::SetVolume(float volume) const
{
    // The factor is checked inside the change, so a stale handle is reported before a bad value,
    // and a rejected value leaves both channel and source as they were.
    return WithChannel(state, index, generation, true,
                       [volume](ChannelState& channel)
                       {
                           if (!ValidFactor(volume))
                               return Result::InvalidParam;
                           channel.volume = volume;
                           return Result::Ok;
                       });
}

Result Channel::GetVolume(float& volume) const
{
    return WithChannel(state, index, generation, false,
                       [&volume](ChannelState& channel)
                       {
                           volume = channel.volume;
                           return Result::Ok;
                       });
}

Result Channel::SetPitch(float pitch) const
{
    return WithChannel(state, index, generation, true,
                       [pitch](ChannelState& channel)
                       {
                           if (!ValidFactor(pitch))
                               return Result::InvalidParam;
                           channel.pitch = pitch;
                           return Result::Ok;
                       });
}

Result Channel::GetPitch(float& pitch) const
{
    return WithChannel(state, index, generation, false,
                       [&pitch](ChannelState& channel)
                       {
                           pitch = channel.pitch;
                           return Result::Ok;
                       });
}

Result Channel::SetMode(Mode mode) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    ChannelState* channel = Resolve(*locked, index, generation);
    if (channel == nullptr)
        return Result::InvalidHandle;
    if (mode != Mode::Default && mode != Mode::LoopOff && mode != Mode::LoopNormal)
        return Result::InvalidParam;
    // Default is stored as LoopOff. The loop count is kept, so a later LoopNormal takes it up
    // again.
    channel->mode = mode == Mode::LoopNormal ? Mode::LoopNormal : Mode::LoopOff;
    // The order matters: Retract removes passes the new limit forbids, ResumeReader wakes a
    // finished stream reader if the limit now allows more, and the feed then queues what is due.
    Retract(*locked, *channel);
    ResumeReader(*channel);
    FeedChannel(*locked, *channel);
    return Result::Ok;
}

// Sets the repeats after the first pass, -1 for endless. Setting 0 during the third pass lets that
// pass finish and then ends the channel, since the count covers the passes already played.
Result Channel::SetLoopCount(int32_t count) const
{
    LockedState locked(state);
    if (!locked)
        return Result::InvalidHandle;
    ChannelState* channel = Resolve(*locked, index, generation);
    if (channel == nullptr)
        return Result::InvalidHandle;
    if (count < -1)
        return Result::InvalidParam;
    channel->loopCount = count;
    Retract(*locked, *channel);
    ResumeReader(*channel);
    FeedChannel(*locked, *channel);
    return Result::Ok;
}

Result Channel::GetLoopCount(int32_t& count) const
{
    return WithChannel(state, index, generation, false,
                       [&count](ChannelState& channel)
                       {
                           count = channel.loopCount;
                           return Result::Ok;
                       });
}
} // namespace Platform::Sound

namespace Platform::Sound
{
// Gives LoopOff or LoopNormal, even for a sound created with Default, because the channel stores
// the reduced mode.
Result Channel::GetMode(Mode& mode) const
{
    return WithChannel(state, index, generation, false,
                       [&mode](ChannelState& channel)
                       {
                           mode = channel.mode;
                           return Result::Ok;
                       });
}

Result Channel::GetChannelGroup(ChannelGroup& group) const
{
    return WithChannel(state, index, generation, false,
                       [this, &group](ChannelState& channel)
                       {
                           group.state = state;
                           group.index = channel.group;
                           return Result::Ok;
                       });
}
} // namespace Platform::Sound
