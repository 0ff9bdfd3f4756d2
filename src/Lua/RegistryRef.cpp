#include "Lua/RegistryRef.h"

#include "lauxlib.h"
#include "lua.h"

namespace Lua
{
void RegistryRef::Release(lua_State* L)
{
    // 0 is the registry's free-list head, never a reference of ours.
    if (ref > 0)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = 0;
}
} // namespace Lua
