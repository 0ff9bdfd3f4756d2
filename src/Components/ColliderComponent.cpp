#include "Components/ColliderComponent.h"

#include "Debug/Logger.h"
#include "Objects/GameObject.h"

namespace Components
{
ColliderComponent::ColliderComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle)
{
    if (!ownerHandle.Get().HasComponent(Transform))
        Debug::LogMessage("Physics", Debug::Level::Warning, "Collider component does not have a transform");
    transform = AcquireOwnerTransform(ownerHandle);
}
} // namespace Components
