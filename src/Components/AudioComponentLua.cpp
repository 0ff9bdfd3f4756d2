// The "Audio" script type.
#include "Audio/AudioSystem.h"
#include "Components/AudioComponent.h"
#include "Components/ComponentScriptType.h"
#include "Lua/ObjectUpvalue.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cstdint>

namespace Components
{
namespace
{
::Audio::AudioSystem& System(lua_State* L)
{
    // Upvalue 1 is the system that RegisterLua binds to the methods, so this works only inside a
    // function registered from kAudioMethods.
    return *static_cast<::Audio::AudioSystem*>(
        Lua::CheckObjectUpvalue(L, lua_upvalueindex(1), Lua::UpvalueKind::AudioSystem, "Audio method"));
}

int GetAllMembers(lua_State* L)
{
    static const char* const kMembers[] = {"Source", "Volume"};
    // The count must match the entries of kMembers.
    Lua::PushStringArray(L, kMembers, 2);
    return 1;
}

int SetSource(lua_State* L)
{
    AudioComponent* component = AudioComponent::CheckLua(L);
    const char* path = luaL_checkstring(L, 2);
    bool stream = Lua::OptBoolean(L, 3, false);
    component->SetSource(System(L), path, stream);
    return 0;
}

int GetSource(lua_State* L)
{
    const std::string& source = AudioComponent::CheckLua(L)->source;
    lua_pushlstring(L, source.data(), source.size());
    return 1;
}

int Play(lua_State* L)
{
    AudioComponent* component = AudioComponent::CheckLua(L);
    // Read from the last argument to the first.
    lua_Integer count = luaL_optinteger(L, 5, -1);
    bool loop = Lua::OptBoolean(L, 4, false);
    bool paused = Lua::OptBoolean(L, 3, false);
    bool music = Lua::OptBoolean(L, 2, false);
    // Clamped before narrowing, since a plain cast wraps: 4294967296 would become 0 and play once,
    // but it is held at 2147483647. Both limits are lua_Integer because std::clamp needs one
    // common type.
    constexpr lua_Integer kMin = INT32_MIN, kMax = INT32_MAX;
    component->Play(System(L), music, paused, loop, static_cast<int32_t>(std::clamp(count, kMin, kMax)));
    return 0;
}

int Pause(lua_State* L)
{
    AudioComponent* component = AudioComponent::CheckLua(L);
    // Without an argument the call pauses; passing false resumes.
    bool paused = Lua::OptBoolean(L, 2, true);
    // Starts false, so a query that fails without writing it counts as not playing and nothing is
    // logged.
    bool playing = false;
    component->channel.IsPlaying(playing);
    if (playing)
    {
        component->lastResult = component->channel.SetPaused(paused);
        component->CheckResult();
    }
    return 0;
}

int Stop(lua_State* L)
{
    // The component holds only the latest Play's channel, so sounds started by earlier calls are
    // out of reach here and play on.
    AudioComponent* component = AudioComponent::CheckLua(L);
    bool playing = false;
    component->channel.IsPlaying(playing);
    if (playing)
    {
        // Stored first, because CheckResult takes no argument and logs whatever lastResult holds.
        component->lastResult = component->channel.Stop();
        component->CheckResult();
    }
    return 0;
}

int SetVolume(lua_State* L)
{
    AudioComponent* component = AudioComponent::CheckLua(L);
    // A volume of 1.5 is stored and returned by GetVolume, though the channel keeps its old level.
    component->SetVolume(static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

int GetVolume(lua_State* L)
{
    // Answers from the stored field, so it needs no playing channel.
    lua_pushnumber(L, AudioComponent::CheckLua(L)->volume);
    return 1;
}

int SetPitch(lua_State* L)
{
    float pitch = static_cast<float>(luaL_checknumber(L, 2));
    AudioComponent* component = AudioComponent::CheckLua(L);
    // A channel that never played or has ended answers InvalidHandle, which is logged.
    component->lastResult = component->channel.SetPitch(pitch);
    component->CheckResult();
    return 0;
}

int GetPitch(lua_State* L)
{
    AudioComponent* component = AudioComponent::CheckLua(L);
    // The value a script gets when the channel cannot answer and leaves it unwritten; unlike in
    // SetPitch, the result is neither kept nor logged.
    float pitch = 0.0f;
    component->channel.GetPitch(pitch);
    lua_pushnumber(L, pitch);
    return 1;
}

const luaL_Reg kAudioMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetSource", SetSource},
    {"GetSource", GetSource},
    {"Play", Play},
    {"Pause", Pause},
    {"Stop", Stop},
    {"SetVolume", SetVolume},
    {"GetVolume", GetVolume},
    {"SetPitch", SetPitch},
    {"GetPitch", GetPitch},
    {nullptr, nullptr},
};
} // namespace

AudioComponent* AudioComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<AudioComponent>(L, "Audio component handle has no space",
                                               "Audio component is null");
}

void AudioComponent::RegisterLua(::Audio::AudioSystem& system, lua_State* L)
{
    // Makes room for the upvalue pushed next, or raises a Lua error.
    luaL_checkstack(L, 1, nullptr);
    Lua::PushObjectUpvalue(L, &system, Lua::UpvalueKind::AudioSystem);
    // The final 1 is the number of upvalues on the stack, so the push must come directly before.
    // The methods use the system through this pointer, so it must outlive them.
    Lua::RegisterComponentType(L, "Audio", kAudioMethods, 1);
}
} // namespace Components
