#include "Components/TransformComponent.h"

#include "Components/ComponentFactory.h"
#include "Debug/Logger.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <cassert>

namespace Components
{
void TransformComponent::ClearParent([[maybe_unused]] bool keepLocal)
{
    // Baking the world placement into the local values (keepLocal false) comes with the geometry.
    assert(keepLocal);
    if (!parent.IsNull())
    {
        Space* space = owner.space;
        if (space == nullptr)
            Debug::FatalError("Component", "Transform component has no space");
        ComponentFactory<TransformComponent>& store = space->GetStore<TransformComponent>();
        Handle own = owner.Get().GetTransform();
        // The link being examined: first the parent's head, later some child's next-sibling link.
        TransformComponent* parentTransform = store.Get(parent);
        Handle* link = parentTransform != nullptr ? &parentTransform->firstChild : nullptr;
        while (link != nullptr && !link->IsNull())
        {
            if (*link == own)
            {
                *link = nextSibling;
                nextSibling = Handle();
                break;
            }
            TransformComponent* sibling = store.Get(*link);
            if (sibling == nullptr)
                Debug::FatalError("Transform", "Transform has NULL sibling");
            link = &sibling->nextSibling;
        }
        parent = Handle();
    }
    if (!nextSibling.IsNull())
        Debug::LogError("Transform", "Transform still has siblings after clearing parent");
}
} // namespace Components
