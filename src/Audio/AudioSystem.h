#pragma once

#include "Core/System.h"
#include "Platform/Sound/SoundSystem.h"

#include <string>

struct lua_State;

namespace Audio
{
// "FMOD error! (" code ") " and the result's description ("NULL" when it has none).
std::string FormatFmodError(Platform::Sound::Result result);
// Logs that text at Error level in category "Audio".
void LogFmodError(Platform::Sound::Result result);

// Music and sound-effect playback through the sound layer, with a "Music" and a "Sound Effects" group
// into which every Audio component plays; both groups follow the game pause.
class AudioSystem : public Core::System
{
public:
    const char* GetName() override { return "Audio"; }
    // Sets up the sound layer; true even when that failed (the failures are logged).
    bool Initialize(Window* window) override;
    // Applies the game pause to both groups and runs the layer's update; once per space and frame.
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    // Registers the "Audio" script type.
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Audio" script table.
    void PushLuaTable(Lua::LuaSystem& lua);
    // Stops and releases the sounds of the space's Audio components marked as destroyed.
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override;

    void InitFmod();
    // Logs lastResult when it is not Ok.
    void CheckResult();

    Platform::Sound::System system;
    Platform::Sound::Result lastResult = Platform::Sound::Result::Ok;
    Platform::Sound::SpeakerMode speakerMode = Platform::Sound::SpeakerMode::Stereo;
    Platform::Sound::ChannelGroup effectsGroup;
    Platform::Sound::ChannelGroup musicGroup;
};
} // namespace Audio
