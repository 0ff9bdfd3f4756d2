#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"
#include "Platform/Sound/SoundSystem.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace Audio
{
class AudioSystem;
}

namespace Components
{
// One sound of an object: a file loaded as a sound or a stream, played into the audio system's "Music"
// or "Sound Effects" group. The audio system releases the sound when the component is deleted.
struct AudioComponent : Component
{
    static constexpr ComponentType kType = Audio;

    explicit AudioComponent(const GameObjectHandle& ownerHandle)
        : Component(ownerHandle), transform(AcquireOwnerTransform(ownerHandle))
    {
    }

    // Starts a new channel of the sound (nothing without a sound); the previous channel plays on.
    // loopCount as the sound layer defines it: -1 forever, n plays n + 1 times.
    void Play(::Audio::AudioSystem& system, bool music, bool paused, bool loop, int32_t loopCount);
    // Stores the volume; applies it to the channel when it is playing and the volume is within [0, 1].
    void SetVolume(float newVolume);
    // Releases the current sound, then loads the file (a content path) as a sound or a stream.
    void SetSource(::Audio::AudioSystem& system, const char* path, bool stream);
    // Logs lastResult when it is not Ok.
    void CheckResult();

    // The component that script argument 1 refers to; raises a Lua error for anything else. A component
    // removed in this frame still answers until the sweep.
    static AudioComponent* CheckLua(lua_State* L);
    // Creates the metatable "Audio", its methods bound to the system.
    static void RegisterLua(::Audio::AudioSystem& system, lua_State* L);

    Handle transform; // the owner's Transform
    Platform::Sound::Sound sound;
    Platform::Sound::Channel channel; // the latest Play's
    Platform::Sound::Result lastResult = Platform::Sound::Result::Ok;
    std::string source;
    float volume = 1.0f;
};
} // namespace Components
