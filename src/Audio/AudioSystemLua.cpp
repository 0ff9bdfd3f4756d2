// The "Audio" script table: the volume, pause and pitch of the two channel groups.
#include "Audio/AudioSystem.h"
#include "Lua/LuaSystem.h"
#include "Lua/ObjectUpvalue.h"

#include "lauxlib.h"
#include "lua.h"

namespace Audio
{
namespace
{
// The functions take their argument at index 2, so scripts call them with a colon.
AudioSystem& Upvalue(lua_State* L)
{
    // PushLuaTable binds one upvalue that the six script functions share; its kind is checked
    // before the cast, so a wrong object raises a Lua error.
    return *static_cast<AudioSystem*>(
        Lua::CheckObjectUpvalue(L, lua_upvalueindex(1), Lua::UpvalueKind::AudioSystem, "Audio function"));
}

// Volumes outside [0, 1] are ignored.
void SetGroupVolume(lua_State* L, Platform::Sound::ChannelGroup AudioSystem::*group)
{
    AudioSystem& system = Upvalue(L);
    float volume = static_cast<float>(luaL_checknumber(L, 2));
    // NaN fails both comparisons and is ignored as well; 1.5 leaves the group at its current
    // volume without raising an error.
    if (volume >= 0.0f && volume <= 1.0f)
        (system.*group).SetVolume(volume);
}

bool CheckBoolean(lua_State* L, int index)
{
    // Strict on purpose of type: nil or a number raises a Lua error and is not read as true or
    // false.
    luaL_checktype(L, index, LUA_TBOOLEAN);
    return lua_toboolean(L, index) != 0;
}

void SetGroupPaused(AudioSystem& system, Platform::Sound::ChannelGroup& group, bool paused)
{
    // CheckResult reads lastResult, so the result has to be stored first.
    system.lastResult = group.SetPaused(paused);
    system.CheckResult();
}

int SetMusicVolume(lua_State* L)
{
    SetGroupVolume(L, &AudioSystem::musicGroup);
    return 0;
}

int SetSFXVolume(lua_State* L)
{
    SetGroupVolume(L, &AudioSystem::effectsGroup);
    return 0;
}

int SetPause(lua_State* L)
{
    AudioSystem& system = Upvalue(L);
    // Read before either group changes, so a bad argument leaves both as they were.
    bool paused = CheckBoolean(L, 2);
    SetGroupPaused(system, system.musicGroup, paused);
    SetGroupPaused(system, system.effectsGroup, paused);
    return 0;
}

int SetSFXPause(lua_State* L)
{
    AudioSystem& system = Upvalue(L);
    SetGroupPaused(system, system.effectsGroup, CheckBoolean(L, 2));
    return 0;
}

int SetMusicPause(lua_State* L)
{
    AudioSystem& system = Upvalue(L);
    SetGroupPaused(system, system.musicGroup, CheckBoolean(L, 2));
    return 0;
}

int SetPitch(lua_State* L)
{
    AudioSystem& system = Upvalue(L);
    float pitch = static_cast<float>(luaL_checknumber(L, 2));
    // Checked separately because the second call overwrites lastResult; a failure on the music
    // group does not keep the effects group from being set.
    system.lastResult = system.musicGroup.SetPitch(pitch);
    system.CheckResult();
    system.lastResult = system.effectsGroup.SetPitch(pitch);
    system.CheckResult();
    return 0;
}
} // namespace

void AudioSystem::PushLuaTable(Lua::LuaSystem& lua)
{
    lua_State* L = lua.GetState();
    // Room for the table, the upvalue and the copy of it that luaL_setfuncs makes for each
    // closure.
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, 7);
    const luaL_Reg functions[] = {
        {"SetMusicVolume", SetMusicVolume},
        {"SetSFXVolume", SetSFXVolume},
        {"SetPause", SetPause},
        {"SetSFXPause", SetSFXPause},
        {"SetMusicPause", SetMusicPause},
        {"SetPitch", SetPitch},
        {nullptr, nullptr},
    };
    // Has to lie directly above the table: luaL_setfuncs binds it to each function and pops it,
    // leaving the table on top for the caller.
    Lua::PushObjectUpvalue(L, this, Lua::UpvalueKind::AudioSystem);
    luaL_setfuncs(L, functions, 1);
}
} // namespace Audio
