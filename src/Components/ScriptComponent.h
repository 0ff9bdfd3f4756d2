#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Lua/RegistryRef.h"
#include "Lua/ScriptCoroutine.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Components
{
// Lua behaviour for a game object: a script file run as coroutines in a private environment whose
// unknown names fall through to the globals. It never adds a Transform.
//
// Registry references (threads, environment, Variables) are released only by Cleanup, which needs the
// state; moving a record hands them over, so exactly one record owns each.
struct ScriptComponent : Component
{
    static constexpr ComponentType kType = Script;

    explicit ScriptComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle) {}
    ScriptComponent(ScriptComponent&& other) noexcept = default;
    ScriptComponent& operator=(ScriptComponent&& other) noexcept = default;
    ScriptComponent(const ScriptComponent&) = delete;
    ScriptComponent& operator=(const ScriptComponent&) = delete;
    // Logs a record that still holds references; releases nothing.
    ~ScriptComponent();

    // Replaces any script by the file's chunk as the first coroutine (run at the next Lua update of the
    // space). False, with the component left empty, when the file does not load.
    bool SetScriptFile(lua_State* L, const char* path);
    // Moves the function below the n values at the top of L, and those values, to a new coroutine of
    // this component, running in its environment (created when there is none). False when refused.
    bool SpawnCoroutine(lua_State* L, int argumentCount);
    // Creates the environment and leaves it on T's stack.
    void CreateEnvironment(lua_State* T);
    // Releases every coroutine and both references; empties the source. The priority stays.
    void Cleanup(lua_State* L);

    // The Script component named by argument 1, or a Lua error.
    static ScriptComponent* CheckLua(lua_State* L);
    // Pushes the Input table of the environment on the top of the stack.
    static void PushInputTable(lua_State* L);
    // Registers the "Script" and "EnvMeta" metatables.
    static void RegisterLua(lua_State* L);

    std::vector<Lua::ScriptCoroutine> coroutines; // in creation order
    std::string source;                           // script path, relative to the working directory
    Lua::RegistryRef envRef;                      // the environment table; 0 when none
    Lua::RegistryRef varsRef;                     // the Variables table; 0 when none
    int32_t priority = 0;                         // update order, highest first
    // The profile scope name of the source, kept by the Lua update; null until then and after the source
    // changes.
    const char* scopeName = nullptr;

private:
    bool HoldsReferences() const;

    // The environment's functions (closures over the environment or this component's reference).
    static int DoFile(lua_State* L);
    static int Spawn(lua_State* L);
    static int Connect(lua_State* L);
};
} // namespace Components
