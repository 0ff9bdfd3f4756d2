// The sound layer on the silent output: what plays, for how long, and what every call on a missing,
// released or ended object answers.
#include "Platform/Sound/SoundSystem.h"
#include "Support/SoundFiles.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using namespace Platform::Sound;
using Clock = std::chrono::steady_clock;

// Opens a 48 kHz stereo system with eight channels and one group on an output that needs no audio
// device. Nothing can be recorded here, so the tests judge playback by wall-clock time and by what
// each call answers.
class SilentSound : public ::testing::Test
{
protected:
    // Selecting the output has to come before Init, since an initialized system answers
    // Initialized to SetOutput. The checks are EXPECT because the fatal ASSERT macros return from
    // the function, which a constructor doesn't allow; after a failed step the rest still runs.
    SilentSound()
    {
        EXPECT_EQ(CreateSystem(system), Result::Ok);
        EXPECT_EQ(system.SetOutput(OutputType::NoSound), Result::Ok);
        EXPECT_EQ(system.SetSoftwareFormat(48000, SpeakerMode::Stereo, 0), Result::Ok);
        EXPECT_EQ(system.Init(8, InitFlags::Normal), Result::Ok);
        EXPECT_EQ(system.CreateChannelGroup("Group", group), Result::Ok);
    }

    // Each tone segment is frequency, amplitude and seconds, so {440.0, 0.5, 0.3} makes a 300 ms
    // file. The extension in the name is the only thing that tells WriteTones which format is
    // wanted. Writing the same name again reuses the same path.
    std::string File(const std::string& name, const std::vector<TestSupport::ToneSegment>& tones)
    {
        std::string path = (folder.Path() / name).string();
        EXPECT_TRUE(TestSupport::WriteTones(path, tones)) << path;
        return path;
    }

    // Seconds until the channel stops reporting that it plays; gives up after `limit` seconds.
    static double PlayingFor(const Channel& channel, double limit)
    {
        Clock::time_point start = Clock::now();
        bool playing = true;
        // The result of IsPlaying is ignored on purpose: for an ended channel it is InvalidHandle,
        // but the flag is still set to false, and that is what ends the loop.
        while (playing)
        {
            double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // On giving up, the returned time is above the limit, so a limit of 1.0 yields
            // slightly more than 1.0. Callers can tell a channel that never ended by that.
            if (elapsed > limit)
                return elapsed;
            channel.IsPlaying(playing);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the system and
    // the group that use its files.
    TestSupport::TempDirectory folder;
    System system;
    ChannelGroup group;
};

TEST_F(SilentSound, SoundsOfEveryFormatPlayForTheirLengthThenEnd)
{
    for (const char* name : {"tone.wav", "tone.ogg", "tone.flac"})
    {
        // Each format is tried both ways, six passes in all. The second pass writes the file
        // again, which is fine because the first pass has released its sound by then.
        for (bool stream : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (stream ? " as a stream" : " as a sound"));
            std::string path = File(name, {{440.0, 0.5, 0.3}});
            Sound sound;
            ASSERT_EQ(stream ? system.CreateStream(path.c_str(), Mode::Default, sound)
                             : system.CreateSound(path.c_str(), Mode::Default, sound),
                      Result::Ok);
            uint32_t length = 0;
            EXPECT_EQ(sound.GetLength(length), Result::Ok);
            // The length is in milliseconds: 0.3 s of tone gives 300.
            EXPECT_EQ(length, 300u);
            Channel channel;
            ASSERT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
            double seconds = PlayingFor(channel, 3.0);
            // The margins around 0.3 s absorb polling and scheduling delays; the upper one still
            // catches a sound that plays three times or more.
            EXPECT_GT(seconds, 0.25);
            EXPECT_LT(seconds, 0.9);
            // An ended channel is gone: every call says so and leaves its outputs alone.
            float pitch = 7.0f;
            EXPECT_EQ(channel.SetPitch(2.0f), Result::InvalidHandle);
            EXPECT_EQ(channel.GetPitch(pitch), Result::InvalidHandle);
            EXPECT_EQ(pitch, 7.0f);
            EXPECT_EQ(channel.Stop(), Result::InvalidHandle);
            EXPECT_EQ(sound.Release(), Result::Ok);
            // The first Release invalidates the handle, so a second one is reported rather than
            // repeated.
            EXPECT_EQ(sound.Release(), Result::InvalidHandle);
        }
    }
}

TEST_F(SilentSound, PausedChannelsHoldTheirPlaceAndLoopsRepeat)
{
    std::string path = File("tone.wav", {{440.0, 0.5, 0.2}});
    Sound sound;
    ASSERT_EQ(system.CreateSound(path.c_str(), Mode::Default, sound), Result::Ok);
    Channel channel;
    ASSERT_EQ(system.PlaySound(sound, group, true, channel), Result::Ok);
    // Twice the tone's 0.2 s, so a channel that ignored its pause would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    bool playing = false, paused = false;
    EXPECT_EQ(channel.IsPlaying(playing), Result::Ok);
    EXPECT_TRUE(playing) << "a channel started paused is live";
    EXPECT_EQ(channel.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    // The group's pause holds it as well.
    EXPECT_EQ(group.SetPaused(true), Result::Ok);
    // The channel's own pause is lifted while the group's stays on. Either one is enough to hold
    // it, and the 300 ms wait is again longer than the tone.
    EXPECT_EQ(channel.SetPaused(false), Result::Ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(channel.IsPlaying(playing), Result::Ok);
    EXPECT_TRUE(playing);
    EXPECT_EQ(group.SetPaused(false), Result::Ok);
    // Nearly the whole 0.2 s must still be ahead, which shows that no time was used up during
    // either pause.
    EXPECT_GT(PlayingFor(channel, 3.0), 0.15);

    // Loop count 2: three passes.
    ASSERT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
    // Mode and count are set on a channel that already plays, so both calls must land within its
    // first 0.2 s pass; after that the channel would be gone.
    EXPECT_EQ(channel.SetMode(Mode::LoopNormal), Result::Ok);
    EXPECT_EQ(channel.SetLoopCount(2), Result::Ok);
    double seconds = PlayingFor(channel, 5.0);
    // Three passes of 0.2 s make 0.6 s; two would end near 0.4 s and miss the lower bound.
    EXPECT_GT(seconds, 0.55);
    EXPECT_LT(seconds, 1.2);

    // Loop count -1 goes on until stopped.
    ASSERT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
    EXPECT_EQ(channel.SetMode(Mode::LoopNormal), Result::Ok);
    EXPECT_EQ(channel.SetLoopCount(-1), Result::Ok);
    // PlayingFor has to run into its limit here, five times the tone's length.
    EXPECT_GT(PlayingFor(channel, 1.0), 0.99);
    EXPECT_EQ(channel.Stop(), Result::Ok);
    // Unlike the getters, which leave their output alone on an ended channel, IsPlaying still
    // writes false.
    EXPECT_EQ(channel.IsPlaying(playing), Result::InvalidHandle);
    EXPECT_FALSE(playing);
}

TEST_F(SilentSound, ChannelSettingsAndTheirRanges)
{
    // One second of tone, looped through the sound's mode, keeps the channel alive for all the
    // calls below.
    std::string path = File("tone.wav", {{440.0, 0.5, 1.0}});
    Sound sound;
    ASSERT_EQ(system.CreateSound(path.c_str(), Mode::LoopNormal, sound), Result::Ok);
    Channel channel;
    ASSERT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
    // Both start values differ from the expected answers, so a getter that wrote nothing would be
    // noticed.
    Mode mode = Mode::Default;
    int32_t count = 0;
    EXPECT_EQ(channel.GetMode(mode), Result::Ok);
    EXPECT_EQ(mode, Mode::LoopNormal) << "the sound's mode";
    EXPECT_EQ(channel.GetLoopCount(count), Result::Ok);
    EXPECT_EQ(count, -1);
    ChannelGroup owner;
    EXPECT_EQ(channel.GetChannelGroup(owner), Result::Ok);
    EXPECT_TRUE(owner == group);

    // Negative pitch and volume are refused, and -1 is the lowest loop count allowed.
    EXPECT_EQ(channel.SetPitch(-1.0f), Result::InvalidParam);
    EXPECT_EQ(channel.SetVolume(-0.5f), Result::InvalidParam);
    EXPECT_EQ(channel.SetLoopCount(-2), Result::InvalidParam);
    EXPECT_EQ(channel.SetMode(static_cast<Mode>(7)), Result::InvalidParam);
    EXPECT_EQ(group.SetPitch(-1.0f), Result::InvalidParam);
    EXPECT_EQ(channel.SetPitch(1.5f), Result::Ok);
    EXPECT_EQ(channel.SetVolume(0.25f), Result::Ok);
    float pitch = 0.0f, volume = 0.0f;
    EXPECT_EQ(channel.GetPitch(pitch), Result::Ok);
    EXPECT_EQ(channel.GetVolume(volume), Result::Ok);
    // Exact comparison works because 1.5 and 0.25 have exact binary float values.
    EXPECT_EQ(pitch, 1.5f);
    EXPECT_EQ(volume, 0.25f);

    // Releasing the sound ends its channels.
    EXPECT_EQ(sound.Release(), Result::Ok);
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(playing), Result::InvalidHandle);
    EXPECT_FALSE(playing);
    // The released sound can't be played again, and the failed call leaves the channel handle
    // null.
    EXPECT_EQ(system.PlaySound(sound, group, false, channel), Result::InvalidHandle);
    EXPECT_TRUE(channel.IsNull());
}

TEST_F(SilentSound, FilesThatDoNotLoad)
{
    TestSupport::TempDirectory other;
    // The extension promises a sound but the content is text, so the answer must be
    // FormatUnsupported and not FileNotFound.
    other.Write("text.wav", "not a sound file at all, just text long enough to be read");
    struct Case
    {
        std::string path;
        Result expected;
    };
    const Case cases[] = {
        {(folder.Path() / "missing.ogg").string(), Result::FileNotFound},
        {(other.Path() / "text.wav").string(), Result::FormatUnsupported},
    };
    for (const Case& c : cases)
    {
        for (bool stream : {false, true})
        {
            Sound sound;
            Result result = stream ? system.CreateStream(c.path.c_str(), Mode::Default, sound)
                                   : system.CreateSound(c.path.c_str(), Mode::Default, sound);
            EXPECT_EQ(result, c.expected) << c.path;
            EXPECT_TRUE(sound.IsNull());
        }
    }
    Sound unnamed;
    EXPECT_EQ(system.CreateSound(nullptr, Mode::Default, unnamed), Result::InvalidParam);
}

TEST(SoundLayer, EveryCallOnAMissingObjectAnswersInvalidHandle)
{
    // Default-constructed handles refer to nothing, and no system is ever created in this test.
    System none;
    ChannelGroup group;
    Sound sound;
    Channel channel;
    // The outputs start at recognizable values so that the checks at the end reveal any write.
    int32_t drivers = 5;
    bool flag = true;
    float value = 3.0f;
    int32_t count = 9;
    uint32_t length = 4;
    Mode mode = Mode::LoopNormal;
    // A braced list is evaluated from left to right, so the index in a failure message counts the
    // calls from 0 in the order written here.
    const Result results[] = {
        none.GetNumDrivers(drivers),
        none.SetSoftwareFormat(48000, SpeakerMode::Stereo, 0),
        none.SetOutput(OutputType::NoSound),
        none.Init(512, InitFlags::Normal),
        none.CreateChannelGroup("Music", group),
        none.CreateSound("x.wav", Mode::Default, sound),
        none.CreateStream("x.wav", Mode::Default, sound),
        none.PlaySound(sound, group, false, channel),
        none.Update(),
        none.Release(),
        group.SetPaused(true),
        group.SetVolume(0.5f),
        group.SetPitch(2.0f),
        group.GetPaused(flag),
        group.GetVolume(value),
        group.GetPitch(value),
        sound.Release(),
        sound.GetLength(length),
        channel.IsPlaying(flag),
        channel.Stop(),
        channel.SetPaused(true),
        channel.GetPaused(flag),
        channel.SetVolume(0.5f),
        channel.GetVolume(value),
        channel.SetPitch(2.0f),
        channel.GetPitch(value),
        channel.SetMode(Mode::LoopNormal),
        channel.GetMode(mode),
        channel.SetLoopCount(2),
        channel.GetLoopCount(count),
    };
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], Result::InvalidHandle) << "call " << i;
    EXPECT_EQ(drivers, 5);
    EXPECT_FALSE(flag) << "IsPlaying answers false";
    // Four getters, two on the group and two on the channel, share this variable, and none of them
    // may change it.
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(length, 4u);
}

TEST(SoundLayer, OrderOfSetUpAndReleasedSystems)
{
    System system;
    ASSERT_EQ(CreateSystem(system), Result::Ok);
    ChannelGroup group;
    Sound sound;
    EXPECT_EQ(system.CreateChannelGroup("Music", group), Result::Uninitialized);
    // The file doesn't exist either, but the missing Init is what gets reported.
    EXPECT_EQ(system.CreateSound("x.wav", Mode::Default, sound), Result::Uninitialized);
    EXPECT_EQ(system.Update(), Result::Uninitialized);
    EXPECT_EQ(system.SetSoftwareFormat(1000, SpeakerMode::Stereo, 0), Result::InvalidParam);
    EXPECT_EQ(system.SetSoftwareFormat(48000, SpeakerMode::Stereo, 2), Result::InvalidParam);
    EXPECT_EQ(system.SetOutput(OutputType::NoSound), Result::Ok);
    // The refused Init must not count as one: the valid call after it has to answer Ok, not
    // Initialized.
    EXPECT_EQ(system.Init(0, InitFlags::Normal), Result::InvalidParam);
    ASSERT_EQ(system.Init(4, InitFlags::Normal), Result::Ok);
    EXPECT_EQ(system.Init(4, InitFlags::Normal), Result::Initialized);
    EXPECT_EQ(system.SetOutput(OutputType::Auto), Result::Initialized);
    int32_t drivers = 5;
    EXPECT_EQ(system.GetNumDrivers(drivers), Result::Ok);
    EXPECT_EQ(drivers, 0) << "the silent output has no driver";
    ASSERT_EQ(system.CreateChannelGroup("Music", group), Result::Ok);
    EXPECT_EQ(system.Update(), Result::Ok);
    EXPECT_EQ(system.Release(), Result::Ok);
    EXPECT_TRUE(system.IsNull());
    // The group was never released itself; releasing its system is enough to make the handle null.
    EXPECT_TRUE(group.IsNull());
    EXPECT_EQ(group.SetPaused(true), Result::InvalidHandle);
    EXPECT_EQ(system.Release(), Result::InvalidHandle);
}

TEST(SoundLayer, ChannelsBeyondTheLimitAreRefused)
{
    TestSupport::TempDirectory folder;
    std::string path = (folder.Path() / "tone.wav").string();
    // The tone lasts a second so that the first two channels are still playing when the third is
    // requested.
    ASSERT_TRUE(TestSupport::WriteTones(path, {{440.0, 0.5, 1.0}}));
    System system;
    ASSERT_EQ(CreateSystem(system), Result::Ok);
    ASSERT_EQ(system.SetOutput(OutputType::NoSound), Result::Ok);
    ASSERT_EQ(system.Init(2, InitFlags::Normal), Result::Ok);
    ChannelGroup group;
    Sound sound;
    ASSERT_EQ(system.CreateChannelGroup("G", group), Result::Ok);
    ASSERT_EQ(system.CreateSound(path.c_str(), Mode::Default, sound), Result::Ok);
    Channel a, b, c;
    EXPECT_EQ(system.PlaySound(sound, group, false, a), Result::Ok);
    EXPECT_EQ(system.PlaySound(sound, group, false, b), Result::Ok);
    EXPECT_EQ(system.PlaySound(sound, group, false, c), Result::ChannelsExhausted);
    EXPECT_EQ(a.Stop(), Result::Ok);
    // The voice is free right after Stop, with no Update call in between.
    EXPECT_EQ(system.PlaySound(sound, group, false, c), Result::Ok) << "a stopped channel's voice is free";
    EXPECT_TRUE(c.IsNull() == false);
}

TEST(SoundLayer, EveryResultHasAText)
{
    // Codes 0 to 10 must each have a text, while an unknown code such as 99 gives null. A result
    // added beyond 10 is covered only once this bound is raised.
    for (int32_t code = 0; code <= 10; ++code)
        EXPECT_NE(ResultText(static_cast<Result>(code)), nullptr) << code;
    EXPECT_EQ(ResultText(static_cast<Result>(99)), nullptr);
}
} // namespace
