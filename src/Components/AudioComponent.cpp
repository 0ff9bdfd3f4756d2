/*
 * Loads a component's sound, starts it on a channel in the music or effects group, and keeps its
 * volume. SetSource has to give a sound before Play has an effect. Loading and starting leave
 * their results in the audio system's lastResult, while volume changes use the component's own.
 */
#include "Components/AudioComponent.h"
#include "Audio/AudioSystem.h"
#include "FileSystem/FileSystem.h"

namespace Components
{
namespace Sound = Platform::Sound;

void AudioComponent::Play(::Audio::AudioSystem& system, bool music, bool paused, bool loop, int32_t loopCount)
{
    if (sound.IsNull())
        return;
    system.lastResult =
        system.system.PlaySound(sound, music ? system.musicGroup : system.effectsGroup, paused, channel);
    system.CheckResult();
    if (system.lastResult == Sound::Result::Ok)
    {
        if (loop)
        {
            channel.SetMode(Sound::Mode::LoopNormal);
            channel.SetLoopCount(loopCount);
        }
        else
        {
            channel.SetMode(Sound::Mode::LoopOff);
        }
    }
    // A volume set before Play, say 0.4, reaches the new channel only through this call.
    SetVolume(volume);
}

void AudioComponent::SetVolume(float newVolume)
{
    // Stored before the range test: 1.5 is kept here while the channel stays at its earlier level.
    volume = newVolume;
    bool playing = false;
    channel.IsPlaying(playing);
    if (volume >= 0.0f && volume <= 1.0f && playing)
    {
        lastResult = channel.SetVolume(volume);
        CheckResult();
    }
}

void AudioComponent::SetSource(::Audio::AudioSystem& system, const char* path, bool stream)
{
    if (!sound.IsNull())
    {
        system.lastResult = sound.Release();
        system.CheckResult();
        // Never left naming the released sound, whatever the load below gives.
        sound = Sound::Sound{};
    }
    // Recorded before loading, so it names the requested path even when the load fails.
    source = path;
    const std::string file = FileSystem::ContentPath(path);
    if (stream)
        system.lastResult = system.system.CreateStream(file.c_str(), Sound::Mode::Default, sound);
    else
        system.lastResult = system.system.CreateSound(file.c_str(), Sound::Mode::Default, sound);
    system.CheckResult();
}

void AudioComponent::CheckResult()
{
    if (lastResult != Sound::Result::Ok)
        ::Audio::LogFmodError(lastResult);
}
} // namespace Components
