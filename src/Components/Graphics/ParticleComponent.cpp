/*
 * Ties a particle system to its owner: each update copies the Transform's placement into the
 * system and then steps it, so a step works with the placement of that same update.
 */
#include "Components/Graphics/ParticleComponent.h"

#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Graphics/Particles/Emitters.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

namespace Components::Graphics
{
namespace
{
// The owner's Transform, added when it has none; the warning names the owner.
Handle TakeTransform(const GameObjectHandle& ownerHandle)
{
    // Asked before the acquire call, which adds a missing Transform and would hide that there was
    // none.
    const bool hadTransform = ownerHandle.Get().HasComponent(Components::Transform);
    Handle transform = Components::AcquireOwnerTransform(ownerHandle);
    // The add may have grown the Transform store only; the object itself has not moved.
    if (!hadTransform)
        Debug::LogMessage("Components", Debug::Level::Warning,
                          ("Transform not in this object: " + ownerHandle.Get().name).c_str());
    return transform;
}
} // namespace

ParticleComponent::ParticleComponent(const GameObjectHandle& ownerHandle)
    : GraphicsComponent(ownerHandle, TakeTransform(ownerHandle)), system(kCapacity, -1000.0f)
{
    // An emitter is in place from the start, with a count of 0, until a script picks another.
    system.SetEmitter(std::make_unique<::Graphics::Particles::Emitters::EmitOnce>(system, 0));
}

void ParticleComponent::Update(float dt, float time, float now)
{
    if (owner.space != nullptr)
    {
        const TransformComponent* placement = owner.space->GetStore<TransformComponent>().Get(transform);
        if (placement != nullptr)
        {
            placement->GetWorldPosition(system.position.x, system.position.y);
            system.rotation = placement->GetWorldRotation();
            // The system has a single scale, so the two axes are averaged: 2 and 4 give 3.
            system.scale = (placement->scale[0] + placement->scale[1]) / 2.0f;
        }
    }
    if (firstUpdate)
    {
        // Runs after the placement was copied, so the system is already at its owner when it
        // resets.
        system.Reset();
        firstUpdate = false;
    }
    system.Update(dt, time, now);
}

void ParticleComponent::Draw(::Graphics::GraphicsSystem& graphics, Space&)
{
    system.Draw(graphics);
}
} // namespace Components::Graphics
