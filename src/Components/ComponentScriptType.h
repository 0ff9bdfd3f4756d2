#pragma once

#include "Components/ComponentHandle.h"
#include "Components/ComponentType.h"
#include "Components/PushComponent.h"
#include "Objects/Space.h"

#include "lauxlib.h"

struct lua_State;

namespace Lua
{
// The check every component method starts with: argument 1 must be a reference of the type (Lua's
// argument error), its space must be alive (`noSpaceText`), and its store must still hold the component
// (`nullText`); both texts are raised with the caller's position. The pointer is good until the store
// next grows or sweeps, so re-check after any call that can run a script.
template <class T> T* CheckComponent(lua_State* L, const char* noSpaceText, const char* nullText)
{
    Components::ComponentHandle* reference = CheckComponentHandle(L, T::kType, noSpaceText);
    T* component = reference->space->template GetStore<T>().Get(reference->handle);
    if (component == nullptr)
        luaL_error(L, "%s", nullText);
    return component;
}

// Whether two references name the same component: type, space, slot and generation agree. Neither needs
// to resolve.
bool SameComponent(const Components::ComponentHandle& a, const Components::ComponentHandle& b);

// Creates the registry metatable `name` and sets the methods in it. When the methods name no `__index`,
// the metatable is its own `__index`. With `upvalues` > 0 the methods are closures over that many values
// on the top of the stack, which are popped. Otherwise leaves the stack as it was.
void RegisterComponentType(lua_State* L, const char* name, const luaL_Reg* methods, int upvalues = 0);
} // namespace Lua
