// The "Script" script type and the functions of a script's environment.
#include "Components/ComponentHandle.h"
#include "Components/ComponentScriptType.h"
#include "Components/PushComponent.h"
#include "Components/ScriptComponent.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Input/InputEvent.h"
#include "Lua/LoadFile.h"
#include "Lua/StackHelpers.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Components
{
namespace
{
// Handlers connect to the input event types 0 to 12.
constexpr int kEventCount = Input::None;

// Pushes the environment of the component (argument 1's), or raises the __index/__newindex errors.
void PushEnvironment(lua_State* L, const ScriptComponent& component)
{
    if (component.envRef.Get() < 1)
        luaL_error(L, "Script component has no environment");
    luaL_checkstack(L, 1, nullptr);
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, component.envRef.Get()) != LUA_TTABLE)
        luaL_error(L, "Script component environment had bad type %s", luaL_typename(L, -1));
}

int GetAllMembers(lua_State* L)
{
    static const char* const kMembers[] = {"Source", "Priority", "Variables"};
    Lua::PushStringArray(L, kMembers, 3);
    return 1;
}

int SetScript(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    const char* path = luaL_checkstring(L, 2);
    lua_pushboolean(L, component->SetScriptFile(L, path));
    return 1;
}

int GetSource(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    lua_pushlstring(L, component->source.data(), component->source.size());
    return 1;
}

int SetPriority(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    lua_Integer value = luaL_checkinteger(L, 2);
    value = std::clamp<lua_Integer>(value, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max());
    component->priority = static_cast<int32_t>(value);
    return 0;
}

int GetPriority(lua_State* L)
{
    lua_pushinteger(L, ScriptComponent::CheckLua(L)->priority);
    return 1;
}

int SetVariables(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    if (component->varsRef.Get() > 0)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, component->varsRef.Get());
        // The copy honours the stored table's __newindex, which may run any script: the store may grow,
        // so the component is looked up again afterwards.
        Lua::CopyTable(L, 2, -1);
        lua_pop(L, 1);
        component = ScriptComponent::CheckLua(L);
    }
    else
    {
        lua_pushvalue(L, 2);
        component->varsRef.Reset(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    if (component->envRef.Get() >= 1)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, component->envRef.Get());
        if (lua_type(L, -1) == LUA_TTABLE)
            Lua::CopyTable(L, 2, -1);
        lua_pop(L, 1);
    }
    return 0;
}

int GetVariables(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    if (component->varsRef.Get() > 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, component->varsRef.Get());
    else
        lua_pushnil(L);
    return 1;
}

// Methods first (so every name the metatable holds answers from there), then the environment, which
// falls through to the globals.
int Index(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    luaL_checkstack(L, 2, nullptr);
    luaL_getmetatable(L, "Script");
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL)
        return 1;
    lua_pop(L, 2);
    PushEnvironment(L, *component);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
}

int NewIndex(lua_State* L)
{
    ScriptComponent* component = ScriptComponent::CheckLua(L);
    PushEnvironment(L, *component);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, -3);
    return 0;
}

// No component is looked up: two references are equal when they name the same component.
int Equal(lua_State* L)
{
    ComponentHandle* a = Lua::CheckComponentReference(L, 1, Script);
    ComponentHandle* b = Lua::TestComponentHandle(L, 2, Script);
    lua_pushboolean(L, b != nullptr && Lua::SameComponent(*a, *b));
    return 1;
}

const luaL_Reg kScriptMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"SetScript", SetScript},
    {"SetSource", SetScript},
    {"GetSource", GetSource},
    {"SetPriority", SetPriority},
    {"GetPriority", GetPriority},
    {"SetVariables", SetVariables},
    {"GetVariables", GetVariables},
    {"__index", Index},
    {"__newindex", NewIndex},
    {"__eq", Equal},
    {nullptr, nullptr},
};
} // namespace

ScriptComponent* ScriptComponent::CheckLua(lua_State* L)
{
    ScriptComponent* component =
        Lua::CheckComponent<ScriptComponent>(L, "Script handle has no space", "Script component is null");
    if (component->destroyed)
        luaL_error(L, "Script component has been removed");
    return component;
}

void ScriptComponent::RegisterLua(lua_State* L)
{
    Lua::RegisterComponentType(L, "Script", kScriptMethods);
    luaL_checkstack(L, 2, nullptr);
    luaL_newmetatable(L, "EnvMeta");
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void ScriptComponent::PushInputTable(lua_State* L)
{
    int env = lua_gettop(L);
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, kEventCount);
    for (int event = 0; event < kEventCount; ++event)
    {
        lua_pushvalue(L, env);
        lua_pushinteger(L, event);
        lua_pushcclosure(L, &ScriptComponent::Connect, 2);
        lua_setfield(L, -2, (std::string("Connect") + Input::EventNames[event]).c_str());
    }
}

// dofile(path): runs the file's chunk in this environment and returns what it returns.
int ScriptComponent::DoFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    // Scripts can replace a closure's upvalues (debug.setupvalue).
    if (lua_type(L, lua_upvalueindex(1)) != LUA_TTABLE)
        return luaL_error(L, "dofile's environment is not a table");
    if (Lua::LoadFile(L, FileSystem::ContentPath(path).c_str(), nullptr) != LUA_OK)
        return lua_error(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    if (lua_setupvalue(L, -2, 1) == nullptr)
        lua_pop(L, 1); // a precompiled chunk without upvalues
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// Spawn(f, ...): a new coroutine of the component that the closure's reference names.
int ScriptComponent::Spawn(lua_State* L)
{
    ComponentHandle* reference = Lua::TestComponentHandle(L, lua_upvalueindex(1), Script);
    if (reference == nullptr)
        return luaL_error(L, "Spawn's upvalue is not a Script reference");
    if (reference->handle.IsNull())
        return luaL_error(L, "Handle to ScriptComponent in Spawn is NULL");
    // The space may have been destroyed since the environment was made; it is not touched then.
    ScriptComponent* component = nullptr;
    if (reference->HasLiveSpace())
        component = reference->space->GetStore<ScriptComponent>().Get(reference->handle);
    if (component == nullptr)
        return luaL_error(L, "ScriptComponent in Spawn is NULL");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    component->SpawnCoroutine(L, lua_gettop(L) - 1);
    return 0;
}

// The one function behind all Input.Connect... names; upvalues: the environment and the event number.
int ScriptComponent::Connect(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 1);
    int env = lua_upvalueindex(1);
    // Scripts can replace a closure's upvalues (debug.setupvalue).
    int isEvent = 0;
    lua_Integer event = lua_tointegerx(L, lua_upvalueindex(2), &isEvent);
    if (lua_type(L, env) != LUA_TTABLE || lua_type(L, lua_upvalueindex(2)) != LUA_TNUMBER || isEvent == 0 ||
        event < 0 || event >= kEventCount)
        return luaL_error(L, "Input connect function has lost its environment or event");
    luaL_checkstack(L, 4, nullptr);

    // The environment's own table, read raw: a global of that name must not stand in for it.
    lua_pushliteral(L, "__inputFuncs");
    if (lua_rawget(L, env) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "__inputFuncs");
        lua_pushvalue(L, -2);
        lua_rawset(L, env);
    }
    int handlers = lua_gettop(L);

    if (lua_rawgeti(L, handlers, event) != LUA_TNIL)
    {
        // tostring may run a script's __tostring: run it protected, so that a failure there costs
        // only the object's text in the warning.
        std::string object = "NULL";
        if (lua_getglobal(L, "tostring") == LUA_TFUNCTION)
        {
            lua_pushliteral(L, "GameObject");
            lua_rawget(L, env);
            if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
                object = lua_tostring(L, -1);
        }
        std::string name = event >= 0 && event < kEventCount ? Input::EventNames[event] : "";
        std::string text = "Replaced input handler for \"" + name + "\" for object \"" + object + "\"";
        Debug::LogMessage("LuaSystem", Debug::Level::Warning, text.c_str());
    }
    lua_settop(L, handlers);
    lua_pushvalue(L, 1);
    lua_rawseti(L, handlers, event);
    return 0;
}
} // namespace Components
