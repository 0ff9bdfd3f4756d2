#include "Physics/PhysicsSystem.h"

namespace Physics
{
bool PhysicsSystem::Initialize(Window*)
{
    gravityX = 0.0f;
    gravityY = 0.0f;
    return true;
}

void PhysicsSystem::Update(Core::Game&, Space&, double, double, double) {}

void PhysicsSystem::RegisterLua(Lua::LuaSystem&) {}

void PhysicsSystem::OnObjectsDestroyed(Core::Game&, Space&) {}
} // namespace Physics
