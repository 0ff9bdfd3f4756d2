/*
 * Looks for the owner's Transform before adding one, so an existing Transform is reused and its
 * handle returned.
 */
#include "Components/Component.h"

#include "Components/ComponentType.h"
#include "Objects/GameObject.h"

namespace Components
{
Handle AcquireOwnerTransform(const GameObjectHandle& owner)
{
    GameObject& object = owner.Get();
    if (object.HasComponent(Transform))
        return object.GetTransform();
    return object.AddComponent(Transform);
}
} // namespace Components
