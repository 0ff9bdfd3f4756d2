#include "Lua/LuaSystem.h"

namespace Lua
{
bool LuaSystem::Initialize(Window*)
{
    return true;
}

void LuaSystem::Update(Core::Game&, Space&, double, double, double)
{
}

void LuaSystem::RegisterLua(LuaSystem&)
{
}

void LuaSystem::OnObjectsDestroyed(Core::Game&, Space&)
{
}

void LuaSystem::Shutdown()
{
}
} // namespace Lua
