/*
 * Turns component handles into Lua userdata and checks such userdata when a script hands it back.
 * PushComponent writes a reference holding the space, its id, the handle and the type, then
 * attaches the metatable named after the type. The checks build on one another:
 * TestComponentHandle compares metatable and type, CheckComponentReference raises an error where
 * that gives null, and CheckComponentHandle also wants a live space. None of them looks the
 * component up in its store.
 */
#include "Components/PushComponent.h"

#include "Components/ComponentHandle.h"
#include "Debug/Logger.h"
#include "Lua/UserdataBlock.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

namespace Lua
{
void PushComponent(lua_State* L, Space* space, Components::ComponentType type, Handle handle)
{
    luaL_checkstack(L, 1, nullptr);
    if (space == nullptr)
        Debug::FatalError("Lua", "Tried to push a component with a NULL space");
    // Type 9, and any value outside the nine types, names no component.
    const char* typeName = Components::ComponentTypeName(type);
    // Comes after the space check, so a null space is fatal even with a null handle.
    if (handle.IsNull() || typeName == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    auto* reference =
        static_cast<Components::ComponentHandle*>(lua_newuserdata(L, sizeof(Components::ComponentHandle)));
    *reference = Components::ComponentHandle{space, handle, static_cast<uint32_t>(type), space->GetId()};
    luaL_setmetatable(L, typeName);
}

Components::ComponentHandle* TestComponentHandle(lua_State* L, int index, Components::ComponentType type)
{
    const char* name = Components::ComponentTypeName(type);
    if (name == nullptr)
        return nullptr;
    auto* reference = TestBlock<Components::ComponentHandle>(L, index, name);
    // Another type's reference given this type's metatable.
    if (reference == nullptr || reference->type != static_cast<uint32_t>(type))
        return nullptr;
    return reference;
}

Components::ComponentHandle* CheckComponentReference(lua_State* L, int index, Components::ComponentType type)
{
    const char* name = Components::ComponentTypeName(type);
    // Raises for a value without the type's metatable; the test below then catches a block whose
    // metatable fits but whose type field differs.
    luaL_checkudata(L, index, name);
    Components::ComponentHandle* reference = TestComponentHandle(L, index, type);
    if (reference == nullptr)
        luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got another userdata", name));
    return reference;
}

Components::ComponentHandle* CheckComponentHandle(lua_State* L, Components::ComponentType type,
                                                  const char* noSpaceText)
{
    Components::ComponentHandle* reference = CheckComponentReference(L, 1, type);
    // luaL_error does not return, so a caller that gets a pointer back has a live space.
    if (!reference->HasLiveSpace())
        luaL_error(L, "%s", noSpaceText);
    return reference;
}
} // namespace Lua
