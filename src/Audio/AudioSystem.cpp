/*
 * Drives sound output through Platform::Sound. Initialisation creates the library system and two
 * channel groups, Update makes both groups follow the game's pause flag and then runs the
 * library's own update, and OnObjectsDestroyed frees the sounds of components marked destroyed.
 * Most library results go through lastResult to CheckResult, which logs a failure without changing
 * the flow.
 */
#include "Audio/AudioSystem.h"
#include "Components/AudioComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Lua/LuaSystem.h"
#include "Objects/Space.h"

namespace Audio
{
namespace Sound = Platform::Sound;

namespace
{
constexpr int32_t kSampleRate = 48000; // Hz
constexpr int32_t kMaxChannels = 512;
} // namespace

std::string FormatFmodError(Sound::Result result)
{
    const char* description = Sound::ResultText(result);
    return "FMOD error! (" + std::to_string(static_cast<int32_t>(result)) + ") " +
           (description != nullptr ? description : "NULL");
}

void LogFmodError(Sound::Result result)
{
    Debug::GetLogger().Log("Audio", Debug::Level::Error, FormatFmodError(result));
}

// Returns true whatever InitFmod met; set-up failures show only in the log.
bool AudioSystem::Initialize(Window*)
{
    InitFmod();
    return true;
}

void AudioSystem::InitFmod()
{
    // Each step runs whatever the one before gave; a missing object answers InvalidHandle.
    lastResult = Sound::CreateSystem(system);
    CheckResult();
    int32_t drivers = 0;
    lastResult = system.GetNumDrivers(drivers);
    CheckResult();
    // Without an audio driver the output is set to NoSound, and the rest of the set-up runs
    // unchanged. Either choice has to come before Init.
    if (drivers > 0)
        lastResult = system.SetSoftwareFormat(kSampleRate, speakerMode, 0);
    else
        lastResult = system.SetOutput(Sound::OutputType::NoSound);
    CheckResult();
    lastResult = system.Init(kMaxChannels, Sound::InitFlags::Normal);
    CheckResult();
    lastResult = system.CreateChannelGroup("Music", musicGroup);
    CheckResult();
    lastResult = system.CreateChannelGroup("Sound Effects", effectsGroup);
    CheckResult();
}

void AudioSystem::CheckResult()
{
    if (lastResult != Sound::Result::Ok)
        LogFmodError(lastResult);
}

void AudioSystem::Update(Core::Game& game, Space&, double, double, double)
{
    Debug::ProfileScope scope("Audio");
    const bool paused = game.paused;
    // Set again on every call, so no change of game.paused needs tracking.
    lastResult = musicGroup.SetPaused(paused);
    CheckResult();
    lastResult = effectsGroup.SetPaused(paused);
    CheckResult();
    system.Update();
}

void AudioSystem::RegisterLua(Lua::LuaSystem& lua)
{
    Components::AudioComponent::RegisterLua(*this, lua.GetState());
}

void AudioSystem::OnObjectsDestroyed(Core::Game&, Space& space)
{
    for (Components::AudioComponent& component : space.GetStore<Components::AudioComponent>())
    {
        if (!component.destroyed)
            continue;
        // The channel is stopped before the sound it may be playing is released.
        bool playing = false;
        component.channel.IsPlaying(playing);
        if (playing)
        {
            component.lastResult = component.channel.Stop();
            component.CheckResult();
        }
        if (!component.sound.IsNull())
        {
            lastResult = component.sound.Release();
            CheckResult();
            // Drops the released handle, so a later pass over the same component does not release
            // it twice.
            component.sound = Sound::Sound{};
        }
    }
}

void AudioSystem::Shutdown()
{
    system.Release();
}
} // namespace Audio
