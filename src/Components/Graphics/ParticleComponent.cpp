#include "Components/Graphics/ParticleComponent.h"

#include "Debug/Logger.h"
#include "Objects/GameObject.h"

namespace Components::Graphics
{
ParticleComponent::ParticleComponent(const GameObjectHandle& ownerHandle) : Components::Component(ownerHandle)
{
    bool hadTransform = ownerHandle.Get().HasComponent(Components::Transform);
    transform = Components::AcquireOwnerTransform(ownerHandle);
    if (!hadTransform)
    {
        // The add may have grown the Transform store only; the object itself has not moved.
        Debug::LogMessage("Components", Debug::Level::Warning,
                          ("Transform not in this object: " + ownerHandle.Get().name).c_str());
    }
}
} // namespace Components::Graphics
