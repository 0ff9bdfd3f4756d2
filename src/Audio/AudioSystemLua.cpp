// The "Audio" script table.
#include "Audio/AudioSystem.h"
#include "Lua/LuaSystem.h"

#include "lauxlib.h"
#include "lua.h"

namespace Audio
{
void AudioSystem::PushLuaTable(Lua::LuaSystem& lua)
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 2, nullptr);
    lua_newtable(L);
}
} // namespace Audio
