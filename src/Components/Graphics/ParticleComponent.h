#pragma once

#include "Components/ComponentType.h"
#include "Components/Graphics/GraphicsComponent.h"
#include "Graphics/FrameList.h"
#include "Graphics/Particles/ParticleSystem.h"

struct lua_State;

namespace Components::Graphics
{
// A particle effect that follows the owner's Transform: new particles appear at its world placement,
// emitted ones keep their world positions. The first loaded image textures every particle.
class ParticleComponent : public GraphicsComponent
{
public:
    static constexpr Components::ComponentType kType = Components::Particle;
    static constexpr uint64_t kCapacity = 100000;

    // Takes the owner's Transform; an owner without one gets one, with a warning.
    explicit ParticleComponent(const GameObjectHandle& ownerHandle);
    // Records move with their pools, never copying them.
    ParticleComponent(ParticleComponent&&) noexcept = default;
    ParticleComponent& operator=(ParticleComponent&&) noexcept = default;
    ~ParticleComponent() override = default;

    // Takes the placement from the Transform, resets the system at the first call, then steps it. A
    // Transform that no longer resolves leaves the system at its last placement.
    void Update(float dt, float time, float now);
    // Draws the particles; they carry world positions.
    void Draw(::Graphics::GraphicsSystem& graphics, Space& space) override;

    // The component that script argument 1 refers to; raises a Lua error for anything else.
    static ParticleComponent* CheckLua(lua_State* L);
    // Creates the metatable "Particle".
    static void RegisterLua(lua_State* L);

    ::Graphics::Particles::ParticleSystem system;
    ::Graphics::FrameList frames; // loaded by SetFrames, in order
    bool firstUpdate = true;
};
} // namespace Components::Graphics
