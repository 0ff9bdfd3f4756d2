#include "Audio/AudioSystem.h"

namespace Audio
{
bool AudioSystem::Initialize(Window*)
{
    return true;
}

void AudioSystem::Update(Core::Game&, Space&, double, double, double) {}

void AudioSystem::RegisterLua(Lua::LuaSystem&) {}

void AudioSystem::OnObjectsDestroyed(Core::Game&, Space&) {}

void AudioSystem::Shutdown() {}
} // namespace Audio
