// Real output measured: each scenario runs this test program again with OpenAL's wave-writer output
// (OpenAL reads its configuration once per process), and the written file is measured here.
#include "Audio/AudioSystem.h"
#include "Components/AudioComponent.h"
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Platform/Sound/SoundSystem.h"
#include "Support/SoundFiles.h"
#include "Support/Subprocess.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Platform::Sound;
using TestSupport::Recording;
using TestSupport::Span;

std::string InnerFolder()
{
    const char* folder = std::getenv("QS_SOUND_RENDER_DIR");
    return folder != nullptr ? folder : "";
}

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void WaitUntilEnded(const Channel& channel)
{
    bool playing = true;
    for (int i = 0; i < 2000 && playing; ++i)
    {
        channel.IsPlaying(playing);
        Sleep(0.002);
    }
}

// The layer set up as the audio system does, on the configured (wave-writer) device.
struct Output
{
    Output()
    {
        EXPECT_EQ(CreateSystem(system), Result::Ok);
        int32_t drivers = 0;
        EXPECT_EQ(system.GetNumDrivers(drivers), Result::Ok);
        EXPECT_GT(drivers, 0) << "the wave writer is a device";
        EXPECT_EQ(system.SetSoftwareFormat(48000, SpeakerMode::Stereo, 0), Result::Ok);
        EXPECT_EQ(system.Init(16, InitFlags::Normal), Result::Ok);
        EXPECT_EQ(system.CreateChannelGroup("Music", music), Result::Ok);
        EXPECT_EQ(system.CreateChannelGroup("Sound Effects", effects), Result::Ok);
        Sleep(0.1);
    }
    ~Output()
    {
        Sleep(0.2);
        system.Release();
    }
    Sound Load(const std::string& name, bool stream)
    {
        Sound sound;
        std::string path = InnerFolder() + "/" + name;
        EXPECT_EQ(stream ? system.CreateStream(path.c_str(), Mode::Default, sound)
                         : system.CreateSound(path.c_str(), Mode::Default, sound),
                  Result::Ok)
            << path;
        return sound;
    }
    Channel Play(const Sound& sound, const ChannelGroup& group)
    {
        Channel channel;
        EXPECT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
        return channel;
    }
    System system;
    ChannelGroup music;
    ChannelGroup effects;
};

// Bursts of a 0.3 s 440 Hz tone, one after another: volume 1, volume 0.5, pitch 2, and volume 0.5 in
// the music group at volume 0.5.
void Levels()
{
    Output out;
    Sound tone = out.Load("tone.wav", false);
    auto burst = [&](const ChannelGroup& group, float volume, float pitch)
    {
        Channel channel;
        ASSERT_EQ(out.system.PlaySound(tone, group, true, channel), Result::Ok);
        EXPECT_EQ(channel.SetVolume(volume), Result::Ok);
        EXPECT_EQ(channel.SetPitch(pitch), Result::Ok);
        EXPECT_EQ(channel.SetPaused(false), Result::Ok);
        WaitUntilEnded(channel);
        Sleep(0.2);
    };
    burst(out.effects, 1.0f, 1.0f);
    burst(out.effects, 0.5f, 1.0f);
    burst(out.effects, 1.0f, 2.0f);
    EXPECT_EQ(out.music.SetVolume(0.5f), Result::Ok);
    burst(out.music, 0.5f, 1.0f);
}

// A 0.1 s beep with 0.1 s of silence after it: loop count 2 as a sound, 1 as a stream, loop off with
// count 4, 0 as a sound and as a stream, -1 lowered to 0 in the third pass as a sound and as a stream,
// then -1 for 0.75 s (four passes begun). Counts never depend on how much is queued ahead.
void Loops()
{
    Output out;
    Sound sound = out.Load("beep.wav", false);
    Sound stream = out.Load("beep.ogg", true);
    auto play = [&](const Sound& played, Mode mode, int32_t count)
    {
        Channel channel = out.Play(played, out.effects);
        EXPECT_EQ(channel.SetMode(mode), Result::Ok);
        EXPECT_EQ(channel.SetLoopCount(count), Result::Ok);
        return channel;
    };
    auto lowered = [&](const Sound& played)
    {
        Channel channel = play(played, Mode::LoopNormal, -1);
        Sleep(0.5);
        EXPECT_EQ(channel.SetLoopCount(0), Result::Ok);
        return channel;
    };
    WaitUntilEnded(play(sound, Mode::LoopNormal, 2));
    Sleep(0.5);
    WaitUntilEnded(play(stream, Mode::LoopNormal, 1));
    Sleep(0.5);
    WaitUntilEnded(play(sound, Mode::LoopOff, 4));
    Sleep(0.5);
    WaitUntilEnded(play(sound, Mode::LoopNormal, 0));
    Sleep(0.5);
    WaitUntilEnded(play(stream, Mode::LoopNormal, 0));
    Sleep(0.5);
    WaitUntilEnded(lowered(sound));
    Sleep(0.5);
    WaitUntilEnded(lowered(stream));
    Sleep(0.5);
    Channel forever = play(sound, Mode::LoopNormal, -1);
    Sleep(0.75);
    EXPECT_EQ(forever.Stop(), Result::Ok);
}

// Two channels of one stream (0.5 s at 440 Hz, then 0.5 s at 880 Hz): the first plays 0.7 s and is
// paused, the second starts after a gap and plays from its own beginning. After another gap, a 1.5 s
// stream plays while this thread calls nothing for 1.2 s; then it plays again, at half volume from 0.3 s,
// and is stopped at 0.6 s.
void Streams()
{
    Output out;
    Sound steps = out.Load("steps.ogg", true);
    Channel first = out.Play(steps, out.music);
    Sleep(0.7);
    EXPECT_EQ(first.SetPaused(true), Result::Ok);
    Sleep(0.3);
    Channel second = out.Play(steps, out.music);
    WaitUntilEnded(second);
    EXPECT_EQ(first.Stop(), Result::Ok);
    Sleep(0.5);
    Sound longTone = out.Load("long.ogg", true);
    Channel blocked = out.Play(longTone, out.music);
    Sleep(1.2);
    WaitUntilEnded(blocked);
    Sleep(0.5);
    Channel stopped = out.Play(longTone, out.music);
    Sleep(0.3);
    EXPECT_EQ(stopped.SetVolume(0.5f), Result::Ok);
    Sleep(0.3);
    EXPECT_EQ(stopped.Stop(), Result::Ok);
}

// One cycle of a 1000 Hz tone (48 frames) as a stream looped 999 times: a second of tone, though a
// buffer holds only some of its passes.
void ShortLoop()
{
    Output out;
    Sound cycle = out.Load("cycle.wav", true);
    Channel channel;
    ASSERT_EQ(out.system.PlaySound(cycle, out.effects, true, channel), Result::Ok);
    EXPECT_EQ(channel.SetMode(Mode::LoopNormal), Result::Ok);
    EXPECT_EQ(channel.SetLoopCount(999), Result::Ok);
    EXPECT_EQ(channel.SetPaused(false), Result::Ok);
    WaitUntilEnded(channel);
}

// The audio system and two Audio components: music 440 Hz and an effect 660 Hz, both looping, 0.6 s
// each phase: both; music group paused; game paused (silence); both; music and effects group volume 0.5
// with the components' own 0.5 and 1.
void Groups()
{
    Core::Game game(nullptr, Core::GameSettings{});
    game.audio.Initialize(nullptr);
    Space& space = game.rootSpace;
    auto component = [&]
    {
        GameObjectHandle object = space.GetObjectFactory().Create();
        object.Get().AddComponent(Components::Audio);
        return object;
    };
    GameObjectHandle musicObject = component();
    GameObjectHandle effectObject = component();
    auto audio = [&](const GameObjectHandle& object) {
        return space.GetStore<Components::AudioComponent>().Get(object.Get().GetComponent(Components::Audio));
    };
    Sleep(0.1);
    audio(musicObject)->SetSource(game.audio, (InnerFolder() + "/music.ogg").c_str(), true);
    audio(effectObject)->SetSource(game.audio, (InnerFolder() + "/effect.wav").c_str(), false);
    audio(musicObject)->SetVolume(0.5f);
    audio(musicObject)->Play(game.audio, true, false, true, -1);
    audio(effectObject)->Play(game.audio, false, false, true, -1);
    auto update = [&] { game.audio.Update(game, space, 0.0, 0.0, 0.0); };
    update();
    Sleep(0.6);
    game.audio.lastResult = game.audio.musicGroup.SetPaused(true);
    Sleep(0.6);
    game.paused = true;
    update();
    Sleep(0.6);
    game.paused = false;
    update();
    Sleep(0.6);
    game.audio.musicGroup.SetVolume(0.5f);
    game.audio.effectsGroup.SetVolume(0.5f);
    Sleep(0.6);
    space.DestroyNow(game);
    game.audio.Shutdown();
}

TEST(SoundRenderInner, Scenario)
{
    const char* scenario = std::getenv("QS_SOUND_SCENARIO");
    if (scenario == nullptr)
        GTEST_SKIP() << "runs with the wave writer from SoundRender";
    const std::map<std::string, void (*)()> scenarios = {
        {"levels", Levels}, {"loops", Loops}, {"streams", Streams}, {"groups", Groups}, {"short", ShortLoop}};
    scenarios.at(scenario)();
}

// Each scenario's recording, rendered the first time a test asks for it: a test process renders only the
// scenario it checks.
class Renders
{
public:
    static Renders& Get()
    {
        static Renders renders;
        return renders;
    }
    const Recording& Of(const std::string& scenario)
    {
        Render(scenario);
        return recordings[scenario];
    }
    const std::string& Failure(const std::string& scenario)
    {
        Render(scenario);
        return failures[scenario];
    }

private:
    Renders()
    {
        const std::filesystem::path root = folder.Path();
        using TestSupport::WriteTones;
        bool written = WriteTones((root / "tone.wav").string(), {{440.0, 0.5, 0.3}}) &&
                       WriteTones((root / "beep.wav").string(), {{440.0, 0.5, 0.1}, {0.0, 0.0, 0.1}}) &&
                       WriteTones((root / "beep.ogg").string(), {{440.0, 0.5, 0.1}, {0.0, 0.0, 0.1}}) &&
                       WriteTones((root / "steps.ogg").string(), {{440.0, 0.5, 0.5}, {880.0, 0.5, 0.5}}) &&
                       WriteTones((root / "long.ogg").string(), {{440.0, 0.5, 1.5}}) &&
                       WriteTones((root / "music.ogg").string(), {{440.0, 0.3, 1.0}}) &&
                       WriteTones((root / "effect.wav").string(), {{660.0, 0.3, 1.0}}) &&
                       WriteTones((root / "cycle.wav").string(), {{1000.0, 0.5, 0.001}});
        EXPECT_TRUE(written);
    }

    void Render(const std::string& scenario)
    {
        if (recordings.count(scenario) != 0)
            return;
        const std::filesystem::path root = folder.Path();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string output = (root / (scenario + ".wav")).string();
        const std::string config = (root / (scenario + ".conf")).string();
        std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 48000\n"
                                 "sample-type = float32\nhrtf = false\noutput-limiter = false\n"
                                 "[wave]\nfile = "
                              << output << "\n";
        std::vector<std::string> environment = {"ALSOFT_CONF=" + config, "QS_SOUND_SCENARIO=" + scenario,
                                                "QS_SOUND_RENDER_DIR=" + root.string()};
        TestSupport::ProcessResult done = TestSupport::RunProcess(
            {self, "--gtest_filter=SoundRenderInner.Scenario"}, root.string(), environment, 0, 15, 60000);
        if (done.exitCode != 0)
            failures[scenario] = TestSupport::ChildOutput(done.output + done.errors);
        recordings[scenario] = TestSupport::ReadRecording(output);
    }

    TestSupport::TempDirectory folder;
    std::map<std::string, Recording> recordings;
    std::map<std::string, std::string> failures;
};

constexpr float kThreshold = 0.01f;

class SoundRender : public ::testing::Test
{
protected:
    const Recording& Render(const std::string& scenario)
    {
        if (!InnerFolder().empty())
            return empty;
        EXPECT_EQ(Renders::Get().Failure(scenario), "") << scenario;
        return Renders::Get().Of(scenario);
    }
    Recording empty;
};

TEST_F(SoundRender, VolumeScalesAmplitudeAndPitchScalesFrequency)
{
    const Recording& recording = Render("levels");
    if (!InnerFolder().empty())
        GTEST_SKIP();
    std::vector<Span> bursts = TestSupport::FindBursts(recording, kThreshold, 0.05);
    ASSERT_EQ(bursts.size(), 4u);
    const double full = TestSupport::SineAmplitude(recording, bursts[0]);
    EXPECT_GT(full, 0.2);
    EXPECT_NEAR(TestSupport::SineAmplitude(recording, bursts[1]) / full, 0.5, 0.02);
    EXPECT_NEAR(TestSupport::SineAmplitude(recording, bursts[3]) / full, 0.25, 0.02)
        << "the group's volume times the channel's";
    const double base = TestSupport::ZeroCrossingFrequency(recording, bursts[0]);
    EXPECT_NEAR(base, 440.0, 2.0);
    EXPECT_NEAR(TestSupport::ZeroCrossingFrequency(recording, bursts[2]) / base, 2.0, 0.02);
    EXPECT_NEAR(bursts[0].Seconds(recording.rate), 0.3, 0.01);
    EXPECT_NEAR(bursts[2].Seconds(recording.rate), 0.15, 0.01) << "twice as fast, half as long";
}

TEST_F(SoundRender, LoopCountPlaysTheSoundCountPlusOneTimes)
{
    const Recording& recording = Render("loops");
    if (!InnerFolder().empty())
        GTEST_SKIP();
    std::vector<Span> bursts = TestSupport::FindBursts(recording, kThreshold, 0.02);
    std::vector<size_t> groups = TestSupport::GroupBursts(bursts, recording.rate, 0.3);
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups[0], 3u) << "a sound with loop count 2";
    EXPECT_EQ(groups[1], 2u) << "a stream with loop count 1";
    EXPECT_EQ(groups[2], 1u) << "loop off ignores the count";
    EXPECT_EQ(groups[3], 1u) << "a sound with loop count 0";
    EXPECT_EQ(groups[4], 1u) << "a stream with loop count 0";
    EXPECT_EQ(groups[5], 3u) << "a sound lowered to 0 finishes its third pass";
    EXPECT_EQ(groups[6], 3u) << "a stream lowered to 0 finishes its third pass";
    EXPECT_EQ(groups[7], 4u) << "loop count -1 until stopped";
    for (const Span& burst : bursts)
        EXPECT_NEAR(burst.Seconds(recording.rate), 0.1, 0.01);
}

TEST_F(SoundRender, EachStreamChannelReadsOnItsOwnAndNeverRunsDry)
{
    const Recording& recording = Render("streams");
    if (!InnerFolder().empty())
        GTEST_SKIP();
    std::vector<Span> bursts = TestSupport::FindBursts(recording, kThreshold, 0.05);
    ASSERT_EQ(bursts.size(), 4u);
    const int rate = recording.rate;
    const size_t tenth = static_cast<size_t>(rate / 10);
    // The first channel reached the second half before its pause; the second began at the start.
    // Calls are timed by this thread and the writer can lag on a loaded machine, hence the margins; a
    // change waiting for the queue (a second) would miss them.
    EXPECT_NEAR(bursts[0].Seconds(rate), 0.7, 0.15) << "paused at once, whatever is queued";
    EXPECT_NEAR(TestSupport::ZeroCrossingFrequency(recording, {bursts[0].end - 2 * tenth, bursts[0].end}),
                880.0, 5.0);
    EXPECT_NEAR(TestSupport::ZeroCrossingFrequency(recording, {bursts[1].begin, bursts[1].begin + 4 * tenth}),
                440.0, 5.0);
    EXPECT_NEAR(TestSupport::ZeroCrossingFrequency(recording, {bursts[1].end - 4 * tenth, bursts[1].end}),
                880.0, 5.0);
    EXPECT_NEAR(bursts[1].Seconds(rate), 1.0, 0.02);
    // The stream played through while nobody called the layer.
    EXPECT_NEAR(bursts[2].Seconds(rate), 1.5, 0.02);
    // Volume and stop act at once.
    EXPECT_NEAR(bursts[3].Seconds(rate), 0.6, 0.15);
    const double before =
        TestSupport::SineAmplitude(recording, {bursts[3].begin + tenth, bursts[3].begin + 2 * tenth});
    const double after =
        TestSupport::SineAmplitude(recording, {bursts[3].end - 2 * tenth, bursts[3].end - tenth});
    EXPECT_NEAR(after / before, 0.5, 0.03);
}

TEST_F(SoundRender, GroupPauseGamePauseAndVolumes)
{
    const Recording& recording = Render("groups");
    if (!InnerFolder().empty())
        GTEST_SKIP();
    // The game pause is the one silence: phases 0 and 1 before it, 3 and 4 after.
    std::vector<Span> bursts = TestSupport::FindBursts(recording, kThreshold, 0.05);
    ASSERT_EQ(bursts.size(), 2u);
    const int rate = recording.rate;
    const size_t margin = static_cast<size_t>(0.15 * rate), width = static_cast<size_t>(0.2 * rate);
    auto phase = [&](int n)
    {
        const Span& burst = bursts[n < 2 ? 0 : 1];
        return n % 3 == 0 ? Span{burst.begin + margin, burst.begin + margin + width}
                          : Span{burst.end - margin - width, burst.end - margin};
    };
    EXPECT_NEAR(bursts[0].Seconds(rate), 1.2, 0.1);
    EXPECT_NEAR(bursts[1].Seconds(rate), 1.2, 0.1);
    auto music = [&](int n) { return TestSupport::ComponentAmplitude(recording, phase(n), 440.0); };
    auto effect = [&](int n) { return TestSupport::ComponentAmplitude(recording, phase(n), 660.0); };
    const double music0 = music(0), effect0 = effect(0);
    EXPECT_GT(effect0, 0.1);
    EXPECT_NEAR(music0 / effect0, 0.5, 0.03) << "the music component's own volume 0.5";
    EXPECT_LT(music(1), 0.01) << "music group paused";
    EXPECT_NEAR(effect(1) / effect0, 1.0, 0.03) << "effects play on";
    EXPECT_NEAR(music(3) / music0, 1.0, 0.03);
    EXPECT_NEAR(effect(3) / effect0, 1.0, 0.03);
    EXPECT_NEAR(music(4) / music0, 0.5, 0.03);
    EXPECT_NEAR(effect(4) / effect0, 0.5, 0.03);
}
TEST_F(SoundRender, AStreamOfOneCycleLoopsWithoutAGap)
{
    const Recording& recording = Render("short");
    if (!InnerFolder().empty())
        GTEST_SKIP();
    // Joined only across the quiet of a zero crossing: a gap of half a millisecond splits the tone.
    std::vector<Span> bursts = TestSupport::FindBursts(recording, kThreshold, 0.0005);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].Seconds(recording.rate), 1.0, 0.01);
    EXPECT_NEAR(TestSupport::ZeroCrossingFrequency(recording, bursts[0]), 1000.0, 2.0);
    const size_t tenth = static_cast<size_t>(recording.rate / 10);
    const double first = TestSupport::SineAmplitude(recording, {bursts[0].begin, bursts[0].begin + tenth});
    const double last = TestSupport::SineAmplitude(recording, {bursts[0].end - tenth, bursts[0].end});
    EXPECT_GT(first, 0.2);
    EXPECT_NEAR(last / first, 1.0, 0.02);
}
} // namespace
