/*
 * Sizes a new collider from its owner's scale and moves collider records without duplicating the
 * reference to their handler table. A move leaves 0 in the source, so one record holds the
 * reference at a time, and a swap exchanges it. Assignment and destruction do not release a
 * reference, they only log one that is still held.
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
    // Tested before the next call, which adds a missing Transform and would hide that it was
    // absent.
    if (!ownerHandle.Get().HasComponent(Transform))
        Debug::LogMessage("Physics", Debug::Level::Warning, "Collider component does not have a transform");
    transform = AcquireOwnerTransform(ownerHandle);
    // A circle whose diameter is the mean of the two scale factors.
    if (const TransformComponent* placement =
            ownerHandle.space->GetStore<TransformComponent>().Get(transform))
    {
        // A scale of 2 by 4 has a mean of 3, so the radius is 6 * 0.25 = 1.5.
        radius = (placement->scale[0] + placement->scale[1]) * 0.25f;
        halfHeight = radius;
    }
}

ColliderComponent::ColliderComponent(ColliderComponent&& other) noexcept
    : Component(other.owner), transform(other.transform), type(other.type), radius(other.radius),
      halfHeight(other.halfHeight), restitution(other.restitution),
      handlers(std::exchange(other.handlers, 0)), ghost(other.ghost), group(other.group)
{
    // The base constructor resets this mark, so without the copy a moved record would escape the
    // sweep.
    destroyed = other.destroyed;
}

ColliderComponent& ColliderComponent::operator=(ColliderComponent&& other) noexcept
{
    // Without this exit, assigning a record with handlers to itself would log a leak.
    if (this == &other)
        return *this;
    // Only a moved-out record is assigned over (the stores swap through a moved-out temporary).
    if (handlers != 0)
        Debug::LogError("Collider", "Collider lua event index was not cleaned up!");
    owner = other.owner;
    destroyed = other.destroyed;
    transform = other.transform;
    type = other.type;
    radius = other.radius;
    halfHeight = other.halfHeight;
    restitution = other.restitution;
    handlers = std::exchange(other.handlers, 0);
    ghost = other.ghost;
    group = other.group;
    return *this;
}

ColliderComponent::~ColliderComponent()
{
    if (handlers > 0)
        Debug::LogError("Collider", "Collider lua event index was not cleaned up!");
}

void swap(ColliderComponent& a, ColliderComponent& b) noexcept
{
    using std::swap;
    // A new field has to be added here and in both moves, or it would not travel with its record.
    swap(a.owner, b.owner);
    swap(a.destroyed, b.destroyed);
    swap(a.transform, b.transform);
    swap(a.type, b.type);
    swap(a.radius, b.radius);
    swap(a.halfHeight, b.halfHeight);
    swap(a.restitution, b.restitution);
    swap(a.handlers, b.handlers);
    swap(a.ghost, b.ghost);
    swap(a.group, b.group);
}
} // namespace Components
