#pragma once

#include "Core/System.h"

namespace Physics
{
// Integrates rigid bodies and resolves collisions, space by space.
class PhysicsSystem : public Core::System
{
public:
    const char* GetName() override { return "Physics"; }
    bool Initialize(Window* window) override;
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Physics" script table, whose queries run on the root space (its functions come with
    // the collision work).
    void PushLuaTable(Lua::LuaSystem& lua, Space& rootSpace);
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override {}

    float gravityX = 0.0f; // world units per second squared
    float gravityY = 0.0f;
    float drag = 0.03125f;
};
} // namespace Physics
