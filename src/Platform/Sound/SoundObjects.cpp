// Sounds, streams and channel groups.
#include "Platform/Sound/SoundState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Sound
{
namespace
{
bool ValidMode(Mode mode)
{
    return mode == Mode::Default || mode == Mode::LoopOff || mode == Mode::LoopNormal;
}

// Takes the first dead slot, or appends one when all are live. A reused slot keeps the generation
// its last release left in it, so handles to the sound it held before do not match the new one.
SoundState& NewSoundSlot(State& state, uint32_t& index)
{
    auto slot =
        std::find_if(state.sounds.begin(), state.sounds.end(), [](const SoundState& s) { return !s.live; });
    if (slot == state.sounds.end())
        slot = state.sounds.emplace(state.sounds.end());
    // Counted from the iterator that emplace returned, since growing the container may invalidate
    // the earlier ones.
    index = static_cast<uint32_t>(slot - state.sounds.begin());
    return *slot;
}

// The new sound's handle fields go to the out arguments.
Result CreateSoundObject(const std::shared_ptr<State>& shared, const char* path, Mode mode, bool stream,
                         std::weak_ptr<State>& outState, uint32_t& outIndex, uint32_t& outGeneration)
{
    LockedState locked(shared);
    if (!locked)
        return Result::InvalidHandle;
    if (!locked->initialised)
        return Result::Uninitialized;
    if (path == nullptr || !ValidMode(mode))
        return Result::InvalidParam;

    DecodedFormat format;
    ALuint buffer = 0;
    // A stream is opened here only to prove that it can be and to learn its format. This reader
    // closes with the block, PlaySound opens another from the stored path for each channel, and
    // `buffer` stays 0.
    if (stream)
    {
        Decoder decoder;
        Result opened = decoder.Open(path, &locked->failedFiles);
        if (opened != Result::Ok)
            return opened;
        format = decoder.Format();
    }
    else
    {
        std::vector<int16_t> samples;
        Result decoded = DecodeFile(path, samples, format, &locked->failedFiles);
        if (decoded != Result::Ok)
            return decoded;
        // Clears an error left by an earlier call, so the check below speaks for alGenBuffers
        // alone.
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            return Result::Memory;
        // OpenAL copies the samples, so the vector may go afterwards. The byte count fits ALsizei
        // because DecodeFile refuses anything longer than one buffer can hold.
        alBufferData(buffer, format.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), format.sampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &buffer);
            return Result::Memory;
        }
    }
    // The slot is taken only once nothing above can fail any more, so a failed creation leaves no
    // live sound behind.
    uint32_t index = 0;
    SoundState& created = NewSoundSlot(*locked, index);
    created.live = true;
    created.stream = stream;
    created.mode = mode;
    created.path = path;
    created.format = format;
    created.buffer = buffer;
    outState = shared;
    outIndex = index;
    outGeneration = created.generation;
    return Result::Ok;
}
} // namespace

Result System::CreateSound(const char* path, Mode mode, Sound& sound) const
{
    // Emptied first, so a failed creation leaves a handle that refers to no state rather than to
    // the previous sound.
    sound = Sound{};
    return CreateSoundObject(state, path, mode, false, sound.state, sound.index, sound.generation);
}

Result System::CreateStream(const char* path, Mode mode, Sound& sound) const
{
    sound = Sound{};
    return CreateSoundObject(state, path, mode, true, sound.state, sound.index, sound.generation);
}

Result Sound::Release() const
{
    LockedState locked(state);
    if (!locked || index >= locked->sounds.size())
        return Result::InvalidHandle;
    SoundState& released = locked->sounds[index];
    if (!released.live || released.generation != generation)
        return Result::InvalidHandle;
    // Channels go before the buffer: OpenAL refuses to delete a buffer still attached to a source.
    // They also refer to the sound by slot index, which a later sound may take over.
    for (ChannelState& channel : locked->channels)
    {
        if (channel.live && channel.sound == index)
            EndChannel(*locked, channel);
    }
    if (released.buffer != 0)
        alDeleteBuffers(1, &released.buffer);
    // The generation outlives the reset and moves on by one: a handle made at generation 3 is
    // refused once the slot holds 4.
    const uint32_t next = released.generation + 1;
    released = SoundState{};
    released.generation = next;
    return Result::Ok;
}

Result Sound::GetLength(uint32_t& milliseconds) const
{
    LockedState locked(state);
    if (!locked || index >= locked->sounds.size())
        return Result::InvalidHandle;
    const SoundState& sound = locked->sounds[index];
    if (!sound.live || sound.generation != generation)
        return Result::InvalidHandle;
    // A stream's length is its header's claim: as long as that says, up to what the result can hold.
    const int64_t frames = sound.format.frames, rate = sound.format.sampleRate;
    // Whole seconds and the remainder are converted apart, so a huge frame count does not overflow
    // when multiplied by 1000. For 100000 frames at 44100 Hz: 2 * 1000 + 11800 * 1000 / 44100 =
    // 2267 ms, rounded down. The rate is not zero, as the decoder refuses files below
    // kMinSampleRate.
    const int64_t length = frames / rate * 1000 + frames % rate * 1000 / rate;
    milliseconds = static_cast<uint32_t>(std::min<int64_t>(length, std::numeric_limits<uint32_t>::max()));
    return Result::Ok;
}

namespace
{
// Runs `change` on the group behind the handle, then re-applies every member channel.
template <class Change>
Result WithGroup(const std::weak_ptr<State>& weak, uint32_t index, bool apply, Change change)
{
    // The lock is held across the change and the channel updates. A group is found by its index
    // alone, without a generation.
    LockedState locked(weak);
    if (!locked || index >= locked->groups.size())
        return Result::InvalidHandle;
    Result result = change(locked->groups[index]);
    if (result != Result::Ok || !apply)
        return result;
    // ApplyChannel multiplies the channel's own factors by the group's: volume 0.5 in a group at
    // 0.5 plays at gain 0.25.
    for (ChannelState& channel : locked->channels)
    {
        if (channel.live && channel.group == index)
            ApplyChannel(*locked, channel);
    }
    return Result::Ok;
}
} // namespace

bool ValidFactor(float value)
{
    // isfinite turns away NaN and the infinities; zero passes. The channel setters use the same
    // test.
    return std::isfinite(value) && value >= 0.0f;
}

Result ChannelGroup::SetPaused(bool paused) const
{
    // Only the group's flag changes. A channel paused on its own stays paused when its group
    // resumes, because either flag is enough to hold it.
    return WithGroup(state, index, true,
                     [paused](GroupState& group)
                     {
                         group.paused = paused;
                         return Result::Ok;
                     });
}

Result ChannelGroup::SetVolume(float volume) const
{
    return WithGroup(state, index, true,
                     [volume](GroupState& group)
                     {
                         // Tested before the store, so a refused value leaves the group and its
                         // channels as they were.
                         if (!ValidFactor(volume))
                             return Result::InvalidParam;
                         group.volume = volume;
                         return Result::Ok;
                     });
}

Result ChannelGroup::SetPitch(float pitch) const
{
    return WithGroup(state, index, true,
                     [pitch](GroupState& group)
                     {
                         if (!ValidFactor(pitch))
                             return Result::InvalidParam;
                         group.pitch = pitch;
                         return Result::Ok;
                     });
}

Result ChannelGroup::GetPaused(bool& paused) const
{
    // With `apply` false the channels are not touched. When the handle is invalid the out argument
    // keeps its old value.
    return WithGroup(state, index, false,
                     [&paused](GroupState& group)
                     {
                         paused = group.paused;
                         return Result::Ok;
                     });
}

Result ChannelGroup::GetVolume(float& volume) const
{
    return WithGroup(state, index, false,
                     [&volume](GroupState& group)
                     {
                         volume = group.volume;
                         return Result::Ok;
                     });
}

Result ChannelGroup::GetPitch(float& pitch) const
{
    // Gives the group's own factor, not the product with a channel's pitch that its source plays
    // at.
    return WithGroup(state, index, false,
                     [&pitch](GroupState& group)
                     {
                         pitch = group.pitch;
                         return Result::Ok;
                     });
}
} // namespace Platform::Sound
