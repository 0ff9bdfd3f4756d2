/*
 * Creates, looks up and removes an object's components through its space's stores, and walks the
 * Transform hierarchy to mark whole subtrees for deletion. The components live in the space; the
 * object keeps one handle per type, and a null handle stands for no component. Destroy and
 * DestroyAllChildren only set flags and queue objects with the GameObjectFactory, whose sweep
 * later does the deleting, and the destructor merely reports what was left attached. The self
 * handle has to be set before components are added or removed, since GetSpace is fatal without a
 * space.
 */
#include "Objects/GameObject.h"

#include "Components/ComponentFactory.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Objects/GameObjectFactory.h"
#include "Objects/Space.h"

#include <utility>
#include <vector>

namespace
{
constexpr const char* kCategory = "GameObject";

} // namespace

GameObject::~GameObject()
{
    // There is no Lua state at hand here, so a leftover reference can only be reported;
    // GameObjectFactory::DeleteDestroyed frees it before it erases the object.
    if (luaReference.Get() != 0)
        Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject's lua handle wasn't cleaned up!");
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
    {
        if (!components[type].IsNull())
            Debug::LogMessage(kCategory, Debug::Level::Error,
                              std::string("GameObject component ") + Components::ComponentTypeName(type) +
                                  " wasn't cleaned up!");
    }
    // A space being freed has already let go of its stores (and of its identity), so the children
    // cannot be looked at then.
    Handle transformHandle = GetTransform();
    // An object deleted by the factory's sweep has already had its Transform handle nulled by
    // RemoveComponent, so this looks only at objects that go away with the Transform still
    // attached.
    if (!transformHandle.IsNull() && self.HasLiveSpace())
    {
        const Components::TransformComponent* transform =
            self.space->GetStore<Components::TransformComponent>().Get(transformHandle);
        if (transform != nullptr && !transform->firstChild.IsNull())
            Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject's children were not cleaned up");
    }
}

Space* GameObject::GetSpace() const
{
    if (self.space == nullptr)
        Debug::FatalError(kCategory, "GameObject has no space!");
    return self.space;
}

Handle GameObject::AddComponent(int32_t type)
{
    // The type indexes a fixed array of kComponentTypeCount handles, so its range is checked
    // before the first access.
    if (!Components::IsValidComponentType(type))
        Debug::FatalError(kCategory, "Tried to create an invalid component type: " + std::to_string(type));
    Space* space = GetSpace();
    // Overwriting the handle would leave the first component in its store with no object naming
    // it.
    if (!components[type].IsNull())
    {
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          std::string("Tried to add a existing component: ") +
                              Components::ComponentTypeName(type) + " to " + Describe());
        return components[type];
    }
    // The component's constructor may add a Transform to this object first; neither touches the
    // object store, so this object stays where it is.
    Handle created;
    // Create fills a local, so until it returns HasComponent still answers false for this type.
    space->GetComponentFactory(type).Create(created, self);
    components[type] = created;
    return created;
}

void GameObject::RemoveComponent(int32_t type)
{
    if (!Components::IsValidComponentType(type))
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Tried to remove an invalid component type: " + std::to_string(type));
        return;
    }
    Space* space = GetSpace();
    if (components[type].IsNull())
    {
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          std::string("Tried to remove a non-existent component: ") +
                              Components::ComponentTypeName(type) + " from " + Describe());
        return;
    }
    // The store is told first, while the handle still names the component. Nulling the handle then
    // lets AddComponent make a new one at once, even before the store is swept.
    space->GetComponentFactory(type).Destroy(components[type]);
    components[type] = Handle();
}

bool GameObject::HasComponent(int32_t type) const
{
    if (!Components::IsValidComponentType(type))
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Tried to check if a component has an invalid component type: " +
                              std::to_string(type));
        return false;
    }
    return !components[type].IsNull();
}

Handle GameObject::GetComponent(int32_t type) const
{
    if (!Components::IsValidComponentType(type))
        Debug::FatalError(kCategory, "Tried to get an invalid component type: " + std::to_string(type));
    return components[type];
}

void GameObject::Destroy()
{
    // Keeps the object from being queued twice: the sweep would erase it at the first entry and
    // warn about the second.
    if (destroyed)
        return;
    DestroyTree(true);
}

void GameObject::DestroyAllChildren()
{
    DestroyTree(false);
}

Handle GameObject::FirstChildLink() const
{
    Handle transformHandle = GetTransform();
    // Having no Transform is normal and silent, while a handle that does not resolve is logged;
    // the walk treats both as childless.
    if (transformHandle.IsNull())
        return Handle();
    Components::TransformComponent* transform =
        GetSpace()->GetStore<Components::TransformComponent>().Get(transformHandle);
    if (transform == nullptr)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject has NULL transform");
        return Handle();
    }
    return transform->firstChild;
}

void GameObject::DestroyTree(bool withSelf)
{
    // Depth first with a stack of its own, so no depth of hierarchy can exhaust the call stack: each
    // object is marked and queued after its descendants, the children in the order of the child list.
    // Destroying only marks and queues: no store changes during the walk, so the pointers hold.
    struct Level
    {
        GameObject* object;
        Handle next; // the child link to follow next
    };
    // With A the parent of B and C, and B the parent of D, the stack grows to A, B, D and the
    // queue becomes D, B, C, A.
    std::vector<Level> stack{{this, FirstChildLink()}};
    while (!stack.empty())
    {
        Level& level = stack.back();
        if (level.next.IsNull())
        {
            GameObject* done = level.object;
            // Read before the pop: a single entry left is the object the walk began at, which is
            // queued only when `withSelf`.
            bool top = stack.size() == 1;
            stack.pop_back();
            if (!top || withSelf)
            {
                // The flag goes first, because the factory logs an error for an object that is
                // queued unmarked.
                done->destroyed = true;
                done->GetSpace()->GetObjectFactory().Destroy(*done);
            }
            continue;
        }
        Components::TransformComponent* child =
            level.object->GetSpace()->GetStore<Components::TransformComponent>().Get(level.next);
        if (child == nullptr)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject has NULL child");
            // A child that does not resolve has no sibling link to read, so the rest of this list
            // is given up. The null link lets the next turn finish this level as usual.
            level.next = Handle();
            continue;
        }
        // Advanced before the push, which may reallocate the vector and leave `level` dangling.
        // When the child's entry is popped, the walk resumes at its sibling.
        level.next = child->nextSibling;
        GameObject& owner = child->owner.Get();
        // A marked owner is skipped together with its subtree, so it does not enter the queue
        // again.
        if (!owner.destroyed)
            stack.push_back({&owner, owner.FirstChildLink()});
    }
}

std::string GameObject::Describe() const
{
    return name + " (" + self.handle.ToString() + ")";
}
