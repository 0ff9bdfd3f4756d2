#pragma once

#include "Components/IComponentFactory.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Objects/Slotmap.h"

#include <type_traits>

namespace Components
{
// The store of one component type: a slot map of records.
template <class T> class ComponentFactory final : public IComponentFactory
{
public:
    void Create(Handle& out, const GameObjectHandle& owner) override { out = components.Create(owner); }

    uint32_t Count() const override { return components.Count(); }

    void Destroy(Handle handle) override
    {
        T* component = components.Get(handle);
        if (component == nullptr)
        {
            Debug::LogMessage("Component Factory", Debug::Level::Warning,
                              "Tried to destroy a NULL component");
            return;
        }
        // A Transform leaves its parent's child list at once; its own children keep naming it.
        if constexpr (std::is_same_v<T, TransformComponent>)
            component->ClearParent(true);
        component->destroyed = true;
    }

    uint32_t DeleteDestroyed() override { return components.DeleteDestroyed(); }

    // The component, or null for a null or stale handle. Marked components answer until the sweep.
    // The pointer holds until the next Create or sweep of this store.
    T* Get(Handle handle) { return components.Get(handle); }
    const T* Get(Handle handle) const { return components.Get(handle); }

    // The components in dense order, marked ones included.
    typename Slotmap<T>::iterator begin() { return components.begin(); }
    typename Slotmap<T>::iterator end() { return components.end(); }
    T& operator[](uint32_t position) { return components[position]; }
    Handle HandleAt(uint32_t position) const { return components.HandleAt(position); }
    // Exchanges two components' dense positions; handles keep naming their components.
    void SwapPositions(uint32_t a, uint32_t b) { components.SwapPositions(a, b); }

private:
    Slotmap<T> components;
};
} // namespace Components
