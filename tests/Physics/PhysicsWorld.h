#pragma once

#include "Components/ColliderComponent.h"
#include "Components/RigidBodyComponent.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/TempDirectory.h"

#include <string>

namespace PhysicsTests
{
// The script type world with the physics system in its place before the Lua system, working in the
// physics fixture Data folder. Scripts and levels are named relative to that folder.
class PhysicsWorld : public ScriptTypesTests::ScriptTypesWorld
{
public:
    PhysicsWorld() : cwd(std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Physics/Data")
    {
        game.systems.insert(game.systems.begin(), &game.physics);
        game.physics.RegisterLua(game.lua);
        Run("function Name(o) return o and o.Name or 'nil' end");
    }

    // An object built from a level-style table (a Lua expression) by Space:CreateObject, published as
    // the global `global`; its handle.
    GameObjectHandle Make(const char* global, const std::string& table, Space* space = nullptr)
    {
        Publish("__space", space != nullptr ? *space : root());
        EXPECT_EQ(Run(std::string(global) + " = __space:CreateObject(" + table + ")"), "") << table;
        lua_getglobal(L, global);
        GameObjectHandle object = GameObject::CheckLua(L, -1);
        lua_pop(L, 1);
        return object;
    }

    // An object running the script (relative to the fixture Data folder), published as `global`.
    GameObjectHandle Scripted(const char* global, const std::string& table, const std::string& script,
                              Space* space = nullptr)
    {
        GameObjectHandle object = Make(global, table, space);
        object.Get().AddComponent(Components::Script);
        EXPECT_TRUE(Script(object)->SetScriptFile(L, script.c_str())) << script;
        return object;
    }

    Components::RigidBodyComponent* Body(const GameObjectHandle& object)
    {
        return object.space->GetStore<Components::RigidBodyComponent>().Get(
            object.Get().GetComponent(Components::RigidBody));
    }
    Components::ColliderComponent* Collider(const GameObjectHandle& object)
    {
        return object.space->GetStore<Components::ColliderComponent>().Get(
            object.Get().GetComponent(Components::Collider));
    }

    TestSupport::ScopedWorkingDirectory cwd;
};
} // namespace PhysicsTests
