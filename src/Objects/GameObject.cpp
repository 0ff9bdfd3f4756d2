#include "Objects/GameObject.h"

#include "Components/ComponentFactory.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Objects/GameObjectFactory.h"
#include "Objects/Space.h"

#include <utility>

namespace
{
constexpr const char* kCategory = "GameObject";

} // namespace

GameObject::~GameObject()
{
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
    if (!Components::IsValidComponentType(type))
        Debug::FatalError(kCategory, "Tried to create an invalid component type: " + std::to_string(type));
    Space* space = GetSpace();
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
    if (destroyed)
        return;
    DestroyAllChildren();
    destroyed = true;
    GetSpace()->GetObjectFactory().Destroy(*this);
}

void GameObject::DestroyAllChildren()
{
    Handle transformHandle = GetTransform();
    if (transformHandle.IsNull())
        return;
    Components::ComponentFactory<Components::TransformComponent>& transforms =
        GetSpace()->GetStore<Components::TransformComponent>();
    Components::TransformComponent* transform = transforms.Get(transformHandle);
    if (transform == nullptr)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject has NULL transform");
        return;
    }
    // Destroying only marks and queues: no store changes during the walk, so the pointers hold.
    Handle childHandle = transform->firstChild;
    while (!childHandle.IsNull())
    {
        Components::TransformComponent* child = transforms.Get(childHandle);
        if (child == nullptr)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error, "GameObject has NULL child");
            return;
        }
        childHandle = child->nextSibling;
        child->owner.Get().Destroy();
    }
}

std::string GameObject::Describe() const
{
    return name + " (" + self.handle.ToString() + ")";
}
