#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

namespace Components::Graphics
{
// A particle effect drawn at the owner's Transform.
struct ParticleComponent : Components::Component
{
    static constexpr Components::ComponentType kType = Components::Particle;

    explicit ParticleComponent(const GameObjectHandle& ownerHandle);

    Handle transform; // the owner's Transform
};
} // namespace Components::Graphics
