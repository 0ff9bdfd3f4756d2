#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Core/vec2.h"
#include "Lua/RegistryRef.h"
#include "Objects/Handle.h"

#include <cstdint>

struct lua_State;

namespace Components
{
// The shapes; only circles collide and answer raycasts, boxes are only drawn in debug mode.
enum class ColliderType : int32_t
{
    Circle = 0,
    AABB = 1,
};

// A collision shape of an object, and the script handlers told about its contacts.
//
// The handler table is held by a registry reference that only the physics system's sweep (or the last
// disconnect) releases, since that needs the state. Moving a record hands the reference over, so the
// store can grow and sweep without losing handlers or reporting a leak.
struct ColliderComponent : Component
{
    static constexpr ComponentType kType = Collider;

    // Takes the owner's Transform (adding one, with a warning, when there is none) and sizes the circle
    // from its scale.
    explicit ColliderComponent(const GameObjectHandle& ownerHandle);
    ColliderComponent(ColliderComponent&& other) noexcept = default;
    ColliderComponent& operator=(ColliderComponent&& other) noexcept = default;
    ColliderComponent(const ColliderComponent&) = delete;
    ColliderComponent& operator=(const ColliderComponent&) = delete;
    // Logs a record that still holds its handler table.
    ~ColliderComponent();

    // Starts every connected handler as a coroutine of its script with (own object, other object, x, y);
    // returns how many started. A handler whose spawn fails is logged and disconnected. The handlers
    // can run any script, which may grow this collider's store: the record must not be used after the
    // call; resolve its handle again.
    int DispatchCollisionEvent(lua_State* L, const GameObjectHandle& other, vec2 point);

    // The component that script argument 1 refers to, or a Lua error. A collider removed in this frame
    // still answers until the sweep.
    static ColliderComponent* CheckLua(lua_State* L);
    // Creates the metatable "Collider".
    static void RegisterLua(lua_State* L);

    Handle transform; // the owner's Transform, fixed at construction
    ColliderType type = ColliderType::Circle;
    float radius = 0.5f;     // world units; also the box's half width
    float halfHeight = 0.5f; // world units, the box's half height
    float restitution = 1.0f;
    Lua::RegistryRef handlers; // the handler table; 0 while there is none
    bool ghost = false;        // reports contacts but is never pushed apart
    uint16_t group = 0;        // 0 is no group; colliders of the same other group never collide
};
} // namespace Components
