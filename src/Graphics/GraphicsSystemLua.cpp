// The "Graphics" script table.
#include "Graphics/GraphicsSystem.h"
#include "Lua/LuaSystem.h"

#include "lauxlib.h"
#include "lua.h"

namespace Graphics
{
void GraphicsSystem::PushLuaTable(Lua::LuaSystem& lua)
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 23, nullptr);
    lua_createtable(L, 0, 9);
}
} // namespace Graphics
