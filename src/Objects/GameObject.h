#pragma once

#include "Components/ComponentType.h"
#include "Lua/RegistryRef.h"
#include "Objects/GameObjectHandle.h"
#include "Objects/Handle.h"

#include <cstdint>
#include <string>
#include <utility>

// A named entity of one space with at most one component of each type, held by handle.
// Component types are signed 32-bit values; anything outside 0 to 8 is invalid.
struct lua_State;

// An object's component handles, one per type. Moving hands them over and leaves null handles behind;
// assigning exchanges them, as the registry reference does.
struct ComponentHandles
{
    ComponentHandles() = default;
    ComponentHandles(ComponentHandles&& other) noexcept { std::swap(handles, other.handles); }
    ComponentHandles& operator=(ComponentHandles&& other) noexcept
    {
        std::swap(handles, other.handles);
        return *this;
    }
    ComponentHandles(const ComponentHandles&) = delete;
    ComponentHandles& operator=(const ComponentHandles&) = delete;

    Handle& operator[](int32_t type) { return handles[type]; }
    const Handle& operator[](int32_t type) const { return handles[type]; }

    Handle handles[Components::kComponentTypeCount];
};

class GameObject
{
public:
    GameObject() = default;
    // Moving leaves the source with null handles and no Lua reference, so that its destruction reports
    // nothing.
    GameObject(GameObject&& other) noexcept = default;
    GameObject& operator=(GameObject&& other) noexcept = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    // Reports what was not released: the Lua reference, components, children.
    ~GameObject();

    // The self handle's space; fatal without one.
    Space* GetSpace() const;
    // Creates a component of the type in the space's store; an existing one is returned with a warning.
    Handle AddComponent(int32_t type);
    // Marks the component in its store and forgets its handle.
    void RemoveComponent(int32_t type);
    // Whether the handle of the type is not null (the store is not asked).
    bool HasComponent(int32_t type) const;
    // The handle of the type, null included; fatal for an invalid type.
    Handle GetComponent(int32_t type) const;
    Handle GetTransform() const { return components[Components::Transform]; }
    // Marks and queues the object for deletion, its children first.
    void Destroy();
    // Destroys the owners of the Transform's children.
    void DestroyAllChildren();

    // Pushes the object's script userdata, made on the first push and kept under luaReference.
    void PushLua(lua_State* L);
    // The "GameObject" script type.
    static void RegisterLua(lua_State* L);
    // The valid object handle of the "GameObject" userdata at `index`, or a Lua argument error.
    static GameObjectHandle CheckLua(lua_State* L, int index);
    // The handle in the "GameObject" userdata at `index`, valid or not; null for any other value.
    static GameObjectHandle* TestLua(lua_State* L, int index);
    // The component type that argument 2 names (a string or number), or None.
    static Components::ComponentType ComponentTypeFromLua(lua_State* L);

    ComponentHandles components;
    std::string name;
    GameObjectHandle self;
    Lua::RegistryRef luaReference; // the script userdata; 0 while there is none
    bool destroyed = false;

private:
    // The head of the Transform's child list; null without a Transform or when it does not resolve.
    Handle FirstChildLink() const;
    // Marks and queues every descendant, each after its own descendants, and the object itself last
    // when `withSelf`.
    void DestroyTree(bool withSelf);
    // "<name> (<handle>)" for messages.
    std::string Describe() const;
};
