/*
 * Sizes a new collider from its owner's transform and, on destruction, reports a handler table
 * that was never released.
 */
#include "Components/ColliderComponent.h"

#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <utility>

namespace Components
{
ColliderComponent::ColliderComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle)
{
    // Must precede AcquireOwnerTransform, which adds a missing transform and would hide the case.
    if (!ownerHandle.Get().HasComponent(Transform))
        Debug::LogMessage("Physics", Debug::Level::Warning, "Collider component does not have a transform");
    transform = AcquireOwnerTransform(ownerHandle);
    // A circle whose diameter is the mean of the two scale factors.
    if (const TransformComponent* placement =
            ownerHandle.space->GetStore<TransformComponent>().Get(transform))
    {
        // Scales 2 and 4 give 6 * 0.25 = 1.5.
        radius = (placement->scale[0] + placement->scale[1]) * 0.25f;
        halfHeight = radius;
    }
}

ColliderComponent::~ColliderComponent()
{
    // A moved-from record has handed its reference over and stays silent.
    if (handlers.Get() > 0)
        Debug::LogError("Collider", "Collider lua event index was not cleaned up!");
}

} // namespace Components
