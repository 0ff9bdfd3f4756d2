#pragma once

#include "Core/System.h"

struct lua_State;

namespace Lua
{
// Owns the Lua state and runs the script coroutines of each space.
class LuaSystem : public Core::System
{
public:
    const char* GetName() override { return "Lua"; }
    bool Initialize(Window* window) override;
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(LuaSystem& lua) override;
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override;

    // The state, or null before Initialize and after Shutdown.
    lua_State* GetState() const { return state; }

private:
    lua_State* state = nullptr;
};
} // namespace Lua
