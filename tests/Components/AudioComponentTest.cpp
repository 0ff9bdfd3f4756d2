// The Audio component and the "Audio" script type, and the audio system's "Audio" table, on the silent
// output (or the machine's device) with real scripts.
#include "Components/AudioComponent.h"
#include "Debug/Logger.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"
#include "Support/SoundFiles.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace
{
using Components::AudioComponent;
using Platform::Sound::ChannelGroup;
using Platform::Sound::Mode;
using Platform::Sound::Result;
using ScriptTypesTests::Case;

// Script world with two generated tone files, a running audio system and an object whose Audio
// component is the Lua global a. The tests drive the component through Lua chunks, then read its
// channel and sound directly on the C++ side.
class AudioScript : public ScriptTypesTests::ScriptTypesWorld
{
protected:
    // The files come first and the last line hands their paths to Lua as Tone and Short. The third
    // number of each tone is its length in seconds: the 0.1 of Short comes back as a length of 100
    // in SourcesLoadReplaceAndFail.
    AudioScript()
    {
        EXPECT_TRUE(TestSupport::WriteTones(Tone(), {{440.0, 0.5, 1.0}}));
        EXPECT_TRUE(TestSupport::WriteTones(Short(), {{660.0, 0.5, 0.1}}));
        {
            // The inner block ends this capture before a test body opens its own.
            TestSupport::LogCapture log;
            EXPECT_TRUE(game.audio.Initialize(nullptr));
            EXPECT_EQ(log.Lines().size(), 0u) << "the audio system starts without a word, device or not";
        }
        // With the system in this list, Frame also runs the audio update, which TheAudioTable
        // relies on when it expects a script's pause to be overwritten.
        game.systems.push_back(&game.audio);
        game.audio.RegisterLua(game.lua);
        owner = Object(root(), "Speaker");
        owner.Get().AddComponent(Components::Audio);
        SetReference("a", root(), owner);
        Run("Tone = '" + Tone() + "' Short = '" + Short() + "'");
    }

    // The objects go while the audio system is still up, so components release their channels and
    // sounds through a live system. Shutting down first would leave them with dead handles.
    ~AudioScript() override
    {
        game.rootSpace.DestroyNow(game);
        game.audio.Shutdown();
    }

    std::string Tone() const { return (sounds.Path() / "tone.wav").string(); }
    std::string Short() const { return (sounds.Path() / "short.ogg").string(); }

    // lua_setglobal pops the pushed reference, so the Lua stack is as high afterwards as before.
    void SetReference(const char* global, Space& space, const GameObjectHandle& object)
    {
        Lua::PushComponent(L, &space, Components::Audio, object.Get().GetComponent(Components::Audio));
        lua_setglobal(L, global);
    }

    // Looks the record up anew on every call, so a test sees the state after its latest chunk. A
    // test that removes the component copies the channel and sound out beforehand.
    AudioComponent* Audio()
    {
        return root().GetStore<AudioComponent>().Get(owner.Get().GetComponent(Components::Audio));
    }

    // The result of IsPlaying is dropped on purpose: a stopped channel answers InvalidHandle,
    // which here simply means not playing.
    bool Playing()
    {
        bool playing = false;
        Audio()->channel.IsPlaying(playing);
        return playing;
    }

    // Members are destroyed after the destructor body, so this folder object outlives the Shutdown
    // call made there.
    TestSupport::TempDirectory sounds;
    GameObjectHandle owner;
};

// Builds the expected text with the same formatter the logger is checked against, so the other
// tests check which error was logged. The wording itself is pinned in FmodErrorLines.
std::string FmodError(Result result)
{
    return Audio::FormatFmodError(result);
}

TEST(AudioText, FmodErrorLines)
{
    // The line holds the numeric code and its description. A code without a description, such as
    // 77, still gives a line, with NULL as its text.
    EXPECT_EQ(FmodError(Result::FileNotFound), "FMOD error! (3) The sound file could not be opened.");
    EXPECT_EQ(FmodError(static_cast<Result>(77)), "FMOD error! (77) NULL");
    TestSupport::LogCapture log;
    Audio::LogFmodError(Result::InvalidHandle);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].category, "Audio");
    EXPECT_EQ(log.Lines()[0].level, Debug::Level::Error);
    EXPECT_EQ(log.Lines()[0].message, FmodError(Result::InvalidHandle));
}

TEST_F(AudioScript, RegisteredTypeAndMembers)
{
    // The metatable is pushed first and its __index field second, so comparing -1 with -2 asks
    // whether the table is its own __index. That is how a:Play finds its method. The final pop
    // takes both off again.
    luaL_getmetatable(L, "Audio");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "__index");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    // Results are joined with commas, so the last case reads as an empty source, volume 1.0 and
    // pitch 0.0, the answers before any source or channel exists. GetAllMembers accepts a 5 in
    // place of the component because it doesn't check its argument.
    ExpectCases({
        {"local m = a:GetAllMembers() return #m, m[1], m[2]", "2,Source,Volume"},
        {"local m = a.GetAllMembers(5) return #m", "2"},
        {"return a:GetSource(), a:GetVolume(), a:GetPitch()", ",1.0,0.0"},
    });
}

TEST_F(AudioScript, ArgumentErrorsInTheOrderTheMethodsReadThem)
{
    // With a colon call Lua leaves the component out of the argument numbers, with a dot call it
    // counts it: the bad pitch is #1 in a:SetPitch('x') but #2 in a.SetPitch(5, 'x'). The last
    // case shows that refused calls changed nothing: SetSource(Tone, nil) had a good path, yet the
    // source is still empty, so the arguments are read before anything is stored.
    ExpectCases({
        {"a:SetSource({})", "error: bad argument #1 to 'SetSource' (string expected, got table)"},
        {"a:SetSource(Tone, nil)", "error: bad argument #2 to 'SetSource' (boolean expected, got nil)"},
        {"a:SetSource(Tone, 1)", "error: bad argument #2 to 'SetSource' (boolean expected, got number)"},
        {"a:Play(1)", "error: bad argument #1 to 'Play' (boolean expected, got number)"},
        {"a:Play(true, false, true, 1.5)", "error: number has no integer representation"},
        {"a:Play(true, false, true, 'x')", "error: bad argument #4 to 'Play' (number expected, got string)"},
        // The last argument first.
        {"a:Play(1, 2, 3, 'x')", "error: bad argument #4 to 'Play'"},
        {"a:Play(1, 2, 3)", "error: bad argument #3 to 'Play'"},
        {"a:Play(1, 2)", "error: bad argument #2 to 'Play'"},
        {"a:Play(nil)", "error: bad argument #1 to 'Play' (boolean expected, got nil)"},
        {"a:Pause(nil)", "error: bad argument #1 to 'Pause' (boolean expected, got nil)"},
        {"a:SetVolume('x')", "error: bad argument #1 to 'SetVolume' (number expected, got string)"},
        {"a:SetPitch('x')", "error: bad argument #1 to 'SetPitch' (number expected, got string)"},
        // SetPitch reads its number before the reference; the others the reference first.
        {"a.SetPitch(5, 'x')", "error: bad argument #2 to 'SetPitch' (number expected, got string)"},
        {"a.SetVolume(5, 'x')", "error: bad argument #1 to 'SetVolume' (Audio expected, got number)"},
        {"a.Play(5, 1)", "error: bad argument #1 to 'Play' (Audio expected, got number)"},
        {"a.GetSource({})", "error: bad argument #1 to 'GetSource' (Audio expected, got table)"},
        {"return a:GetSource(), a:GetVolume()", ",1.0"},
    });
}

TEST_F(AudioScript, PlayDefaultsAndArguments)
{
    ASSERT_EQ(Run("a:SetSource(Tone) a:Play()"), "");
    ASSERT_TRUE(Playing());
    // Each variable starts with a value other than the expected one, so a getter that wrote
    // nothing would fail the check.
    ChannelGroup group;
    bool paused = true;
    Mode mode = Mode::Default;
    float volume = 0.0f;
    // Play without arguments means the effects group, not paused and no looping.
    EXPECT_EQ(Audio()->channel.GetChannelGroup(group), Result::Ok);
    EXPECT_TRUE(group == game.audio.effectsGroup);
    EXPECT_EQ(Audio()->channel.GetPaused(paused), Result::Ok);
    EXPECT_FALSE(paused);
    EXPECT_EQ(Audio()->channel.GetMode(mode), Result::Ok);
    EXPECT_EQ(mode, Mode::LoopOff);
    EXPECT_EQ(Audio()->channel.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 1.0f);

    // The first argument picks the music group, the second starts the sound paused and the third
    // makes it loop. Without a fourth the loop count is -1, which FMOD takes as endless.
    ASSERT_EQ(Run("a:Play(true, false, true)"), "");
    int32_t count = 0;
    EXPECT_EQ(Audio()->channel.GetChannelGroup(group), Result::Ok);
    EXPECT_TRUE(group == game.audio.musicGroup);
    EXPECT_EQ(Audio()->channel.GetMode(mode), Result::Ok);
    EXPECT_EQ(mode, Mode::LoopNormal);
    EXPECT_EQ(Audio()->channel.GetLoopCount(count), Result::Ok);
    EXPECT_EQ(count, -1);
    // Kept as a copy because the next Play puts a new channel into the component, and the old one
    // would be out of reach.
    Platform::Sound::Channel musicChannel = Audio()->channel;

    ASSERT_EQ(Run("a:Play(false, false, true, 2)"), "");
    EXPECT_EQ(Audio()->channel.GetLoopCount(count), Result::Ok);
    EXPECT_EQ(count, 2);
    // A nil count is treated like a missing one and gives -1 again. The boolean arguments are
    // stricter: an explicit nil there is an error.
    ASSERT_EQ(Run("a:Play(false, false, true, nil)"), "");
    EXPECT_EQ(Audio()->channel.GetLoopCount(count), Result::Ok);
    EXPECT_EQ(count, -1);
    // Two more Play calls have happened since musicChannel was copied. Play starts another channel
    // and doesn't stop the one before it.
    bool playing = false;
    EXPECT_EQ(musicChannel.IsPlaying(playing), Result::Ok);
    EXPECT_TRUE(playing) << "an earlier channel plays on";

    // The second argument creates the channel already paused. Pause(false) then resumes it, and
    // Pause() with no argument pauses, although Pause(nil) is refused.
    ASSERT_EQ(Run("a:Play(false, true)"), "");
    EXPECT_EQ(Audio()->channel.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    ASSERT_EQ(Run("a:Pause(false)"), "");
    EXPECT_EQ(Audio()->channel.GetPaused(paused), Result::Ok);
    EXPECT_FALSE(paused);
    ASSERT_EQ(Run("a:Pause()"), "");
    EXPECT_EQ(Audio()->channel.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    ASSERT_EQ(Run("a:Stop()"), "");
    EXPECT_FALSE(Playing());
    // Stop and Pause skip a channel that is no longer playing, so no InvalidHandle line appears.
    // SetPitch behaves differently and does log one.
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("a:Stop() a:Pause(false)"), "") << "nothing playing: nothing happens";
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AudioScript, VolumeIsStoredAndReachesTheNextPlay)
{
    // The volume is set before any channel exists, so the component has to remember it and hand it
    // to the channel that Play creates.
    ASSERT_EQ(Run("a:SetSource(Tone) a:SetVolume(0.25) return a:GetVolume()"), "");
    ASSERT_EQ(Run("a:Play()"), "");
    float volume = 0.0f;
    EXPECT_EQ(Audio()->channel.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0.25f);
    ASSERT_EQ(Run("a:SetVolume(0.75)"), "");
    EXPECT_EQ(Audio()->channel.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0.75f) << "applied while playing";
    // Both values lie outside the range that is applied. The getter returns them as stored, while
    // the channel keeps the 0.75 from before.
    ExpectCases(
        {{"a:SetVolume(2) return a:GetVolume()", "2.0"}, {"a:SetVolume(-1) return a:GetVolume()", "-1.0"}});
    EXPECT_EQ(Audio()->channel.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0.75f) << "out of range: stored, never applied";
    // The stored volume is now -1. It isn't handed to the new channel, which therefore keeps its
    // starting volume of 1.0 rather than taking over the 0.75 of the previous channel.
    ASSERT_EQ(Run("a:Play()"), "");
    EXPECT_EQ(Audio()->channel.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 1.0f) << "not at the next Play either";
}

TEST_F(AudioScript, PitchWithAndWithoutAChannel)
{
    // One capture spans the whole test, so the counts further down add up over all the chunks.
    TestSupport::LogCapture log;
    // Reading the pitch without a channel gives 0.0 and logs nothing, whereas setting it logs an
    // error.
    ExpectCases({{"return a:GetPitch()", "0.0"}});
    ASSERT_EQ(Run("a:SetPitch(2)"), "") << "no channel yet: an error result, logged";
    EXPECT_TRUE(log.Contains("Audio", Debug::Level::Error, FmodError(Result::InvalidHandle)));
    ASSERT_EQ(Run("a:SetSource(Tone) a:Play() a:SetPitch(1.5)"), "");
    ExpectCases({{"return a:GetPitch()", "1.5"}});
    // The pitch lives on the channel and not in the component, unlike the volume. Stopping loses
    // the 1.5 and the getter is back at 0.0.
    ASSERT_EQ(Run("a:Stop()"), "");
    ExpectCases({{"return a:GetPitch()", "0.0"}});
    // Still one line: it came from the first SetPitch, and neither the GetPitch calls nor Stop
    // added to it.
    EXPECT_EQ(log.Count("Audio", Debug::Level::Error, FmodError(Result::InvalidHandle)), 1u);
    ASSERT_EQ(Run("a:SetPitch(1)"), "") << "a stopped channel: logged again";
    EXPECT_EQ(log.Count("Audio", Debug::Level::Error, FmodError(Result::InvalidHandle)), 2u);
}

TEST_F(AudioScript, SourcesLoadReplaceAndFail)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("a:SetSource(Tone) a:Play(true)"), "");
    ASSERT_TRUE(Playing());
    // Copies of both handles, so that they can still be questioned after SetSource has replaced
    // what they refer to.
    Platform::Sound::Sound first = Audio()->sound;
    Platform::Sound::Channel old = Audio()->channel;
    ExpectCases({{"a:SetSource(Short, true) return a:GetSource()", Short().c_str()}});
    // Starts as true so that the check for false proves the call wrote its output even though it
    // returned an error.
    bool playing = true;
    EXPECT_EQ(old.IsPlaying(playing), Result::InvalidHandle) << "the replaced sound's channel stopped";
    EXPECT_FALSE(playing);
    uint32_t length = 0;
    EXPECT_EQ(first.GetLength(length), Result::InvalidHandle) << "the replaced sound is released";
    // The new sound is the short file: 0.1 seconds, reported as 100 milliseconds.
    EXPECT_EQ(Audio()->sound.GetLength(length), Result::Ok);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(log.Lines().size(), 0u);

    // A source that does not load leaves no sound: Play does nothing, the sweep releases nothing.
    ASSERT_EQ(Run("a:SetSource('Sounds\\\\missing.wav')"), "");
    // The failed load is logged and leaves a null sound, which is the state the following Play and
    // SetSource have to cope with.
    EXPECT_TRUE(log.Contains("Audio", Debug::Level::Error, FmodError(Result::FileNotFound)));
    EXPECT_TRUE(Audio()->sound.IsNull());
    // The four backslashes in the C++ literal are two in the Lua chunk and one in the Lua string.
    // The path is kept as the source although nothing was loaded from it.
    ExpectCases({{"return a:GetSource()", "Sounds\\missing.wav"}});
    // Snapshot of the line count. Play with a null sound, replacing that null sound and the later
    // sweep must all leave it unchanged.
    size_t logged = log.Lines().size();
    ASSERT_EQ(Run("a:Play() a:SetSource(Tone)"), "");
    EXPECT_EQ(log.Lines().size(), logged) << "nothing left to release twice";
    // Removing only marks the component. The frame after it runs the sweep, which now has the Tone
    // sound to release and must do so without an error.
    owner.Get().RemoveComponent(Components::Audio);
    Frame(1.0 / 60.0);
    EXPECT_EQ(log.Lines().size(), logged);
}

TEST_F(AudioScript, SpecialAndBrokenFilesFailAtOnce)
{
    const std::string fifo = (sounds.Path() / "fifo.wav").string();
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a loader
    // that simply opened this path would hang the test. /dev/zero in the list below is the other
    // trap, since reading it never reaches an end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ifstream in(Short(), std::ios::binary);
    // The first 300 bytes of a good file: it can be opened but not decoded as a whole. That is why
    // this source expects FileBad where the others expect FileNotFound.
    sounds.Write("broken.ogg", std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 300));
    struct Source
    {
        std::string path;
        Result result;
    };
    const Source sources[] = {
        {fifo, Result::FileNotFound},
        {sounds.Path().string(), Result::FileNotFound},
        {"/dev/zero", Result::FileNotFound},
        {(sounds.Path() / "broken.ogg").string(), Result::FileBad},
    };
    // Shared by all sources and both modes, so the totals keep growing and each round compares
    // against its own starting count.
    TestSupport::LogCapture log;
    for (const Source& source : sources)
    {
        // The second argument of SetSource selects streaming. A stream may be opened by a
        // different route, so both ways are tried.
        for (const char* stream : {"false", "true"})
        {
            SCOPED_TRACE(source.path + " as stream " + stream);
            const std::string line = FmodError(source.result);
            // Three sources share the FileNotFound line. The FIFO alone takes the count from 0 to
            // 3 without streaming and from 3 to 6 with it, so a fixed total would not work here.
            const size_t before = log.Count("Audio", Debug::Level::Error, line);
            // Tried every frame, as a game might: each try fails the same way.
            for (int attempt = 0; attempt < 3; ++attempt)
                ASSERT_EQ(Run("a:SetSource('" + source.path + "', " + stream + ") a:Play()"), "");
            // One line per attempt: SetSource logs the failure and the Play after it stays silent
            // because there is no sound.
            EXPECT_EQ(log.Count("Audio", Debug::Level::Error, line), before + 3);
            EXPECT_TRUE(Audio()->sound.IsNull());
        }
    }
}

TEST_F(AudioScript, RemovedComponentStopsAtTheSweepThenIsNull)
{
    ASSERT_EQ(Run("a:SetSource(Tone) a:Play()"), "");
    // Both handles are copied out now, because the component can't be reached through its owner
    // once it is removed.
    Platform::Sound::Channel channel = Audio()->channel;
    Platform::Sound::Sound sound = Audio()->sound;
    owner.Get().RemoveComponent(Components::Audio);
    // The Lua reference still resolves, since removal only marks the record until the next frame's
    // sweep.
    ExpectCases({{"return a:GetVolume()", "1.0"}});
    bool playing = false;
    EXPECT_EQ(channel.IsPlaying(playing), Result::Ok) << "until the sweep";
    // Opened before the frame, so that an error logged while the sweep releases the channel and
    // sound would be caught.
    TestSupport::LogCapture log;
    Frame(1.0 / 60.0);
    EXPECT_EQ(channel.IsPlaying(playing), Result::InvalidHandle);
    uint32_t length = 0;
    EXPECT_EQ(sound.GetLength(length), Result::InvalidHandle);
    EXPECT_EQ(log.Lines().size(), 0u);
    // The Lua value a outlives its component. Using it raises a Lua error with this text instead
    // of reaching a deleted record.
    ExpectCases({{"a:GetVolume()", "error: Audio component is null"},
                 {"a:Play()", "error: Audio component is null"}});

    // An object whose component never got a source goes without a word.
    GameObjectHandle silent = Object(root(), "Silent");
    // This component has neither a sound nor a channel, so the sweep must not try to release
    // either: an attempt on a null handle would show up as an error line.
    silent.Get().AddComponent(Components::Audio);
    silent.Get().Destroy();
    Frame(1.0 / 60.0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AudioScript, AScriptPlaysItsObjectsSound)
{
    GameObjectHandle runner = RunScript(root(), "Audio.lua");
    // The component and the AudioFile global are in place before the first frame, and the script
    // picks them up when Frames runs it.
    runner.Get().AddComponent(Components::Audio);
    Run("AudioFile = Tone");
    TestSupport::LogCapture log;
    Frames(3, 1.0 / 60.0);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"playing " + Tone(), "0.5", "1.25"}));
    // Looked up through runner, because the script plays on its own object's component and not on
    // the Speaker's.
    AudioComponent* audio =
        root().GetStore<AudioComponent>().Get(runner.Get().GetComponent(Components::Audio));
    bool playing = false;
    EXPECT_EQ(audio->channel.IsPlaying(playing), Result::Ok);
    EXPECT_TRUE(playing);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AudioScript, TheAudioTable)
{
    float volume = 0.0f, pitch = 0.0f;
    bool paused = false;
    // Called with a colon, so Lua numbers the value as argument 1.
    ExpectCases({
        {"Game.Audio:SetMusicVolume(1.5)", ""},
        {"Audio.SetMusicVolume(nil, 'x')",
         "error: bad argument #2 to 'SetMusicVolume' (number expected, got string)"},
        {"Audio:SetMusicVolume('x')",
         "error: bad argument #1 to 'SetMusicVolume' (number expected, got string)"},
        {"Audio:SetSFXVolume(nil)", "error: bad argument #1 to 'SetSFXVolume' (number expected, got nil)"},
        {"Audio:SetPause(nil)", "error: bad argument #1 to 'SetPause' (boolean expected, got nil)"},
        {"Audio:SetSFXPause(1)", "error: bad argument #1 to 'SetSFXPause' (boolean expected, got number)"},
        {"Audio:SetMusicPause()",
         "error: bad argument #1 to 'SetMusicPause' (boolean expected, got no value)"},
        {"Audio:SetPitch(false)", "error: bad argument #1 to 'SetPitch' (number expected, got boolean)"},
        {"return Game.Audio == Audio", "true"},
    });
    // SetMusicVolume(1.5) above raised no Lua error, yet the group is still at 1.0. A volume out
    // of range is dropped silently, while a wrong type is an error.
    EXPECT_EQ(game.audio.musicGroup.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 1.0f) << "out of range: ignored";
    ASSERT_EQ(Run("Audio:SetMusicVolume(0.5) Audio:SetSFXVolume(0.25) Audio:SetPitch(2)"), "");
    EXPECT_EQ(game.audio.musicGroup.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(game.audio.effectsGroup.GetVolume(volume), Result::Ok);
    EXPECT_EQ(volume, 0.25f);
    // The table has one pitch setter for both groups, so the same 2.0 must arrive in each, unlike
    // the volumes, which are set separately.
    EXPECT_EQ(game.audio.musicGroup.GetPitch(pitch), Result::Ok);
    EXPECT_EQ(pitch, 2.0f);
    EXPECT_EQ(game.audio.effectsGroup.GetPitch(pitch), Result::Ok);
    EXPECT_EQ(pitch, 2.0f);

    // A script's pause lasts until the audio update of the same frame; the game pause decides.
    ASSERT_EQ(Run("Audio:SetPause(true)"), "");
    EXPECT_EQ(game.audio.musicGroup.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(game.audio.effectsGroup.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    // game.paused is false here, and the audio update writes that value to both groups, which
    // undoes the script's pause.
    Frame(1.0 / 60.0);
    EXPECT_EQ(game.audio.musicGroup.GetPaused(paused), Result::Ok);
    EXPECT_FALSE(paused);
    // Pauses the music alone; the effects group must stay as the last update left it.
    ASSERT_EQ(Run("Audio:SetMusicPause(true)"), "");
    EXPECT_EQ(game.audio.musicGroup.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(game.audio.effectsGroup.GetPaused(paused), Result::Ok);
    EXPECT_FALSE(paused);
    // Now the game's own pause is on, so the update pauses the effects group too, although no
    // script asked for that.
    game.paused = true;
    Frame(1.0 / 60.0);
    EXPECT_EQ(game.audio.musicGroup.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(game.audio.effectsGroup.GetPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    game.paused = false;
}

TEST(AudioSystemSetUp, FailedSetUpLeavesEveryLaterCallSafe)
{
    // Builds its own game instead of using the fixture, whose constructor would have initialised
    // the audio system.
    Core::Game game(nullptr, Core::GameSettings{});
    Space& space = game.rootSpace;
    TestSupport::LogCapture log;
    // Never initialised: no system, no groups.
    game.audio.Update(game, space, 0.0, 0.0, 0.0);
    // The update sets the pause on the music and the effects group. Both are null handles, so each
    // gives one InvalidHandle line.
    EXPECT_EQ(log.Count("Audio", Debug::Level::Error, FmodError(Result::InvalidHandle)), 2u)
        << "both groups' pause";
    GameObjectHandle object = space.GetObjectFactory().Create();
    object.Get().AddComponent(Components::Audio);
    AudioComponent* audio =
        space.GetStore<AudioComponent>().Get(object.Get().GetComponent(Components::Audio));
    // The component is called directly with a system that was never started. Loading can't produce
    // a sound, so Play has nothing to start.
    audio->SetSource(game.audio, "anything.wav", false);
    audio->Play(game.audio, true, false, true, 3);
    audio->SetVolume(0.5f);
    EXPECT_TRUE(audio->sound.IsNull());
    // Two lines came from the update, so the three component calls together added exactly one.
    EXPECT_EQ(log.Count("Audio", Debug::Level::Error, FmodError(Result::InvalidHandle)), 3u);
    // Shutdown has to accept a system that was never initialised.
    game.audio.Shutdown();
}
} // namespace
