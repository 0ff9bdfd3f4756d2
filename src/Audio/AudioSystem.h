#pragma once

#include "Core/System.h"

namespace Audio
{
// Music and sound-effect playback, following the game pause.
class AudioSystem : public Core::System
{
public:
    const char* GetName() override { return "Audio"; }
    bool Initialize(Window* window) override;
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Audio" script table (its functions come with the sound work).
    void PushLuaTable(Lua::LuaSystem& lua);
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override;
};
} // namespace Audio
