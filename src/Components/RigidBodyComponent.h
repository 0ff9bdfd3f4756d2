#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Core/vec2.h"
#include "Objects/Handle.h"

struct lua_State;

namespace Components
{
// A body moved by the physics system: a velocity and a mass on the owner's Transform.
struct RigidBodyComponent : Component
{
    static constexpr ComponentType kType = RigidBody;

    // Takes the owner's Transform, silently adding one when the owner has none.
    explicit RigidBodyComponent(const GameObjectHandle& ownerHandle)
        : Component(ownerHandle), transform(AcquireOwnerTransform(ownerHandle))
    {
    }

    // The component that script argument 1 refers to, or a Lua error. A body removed in this frame still
    // answers until the sweep.
    static RigidBodyComponent* CheckLua(lua_State* L);
    // Creates the metatable "RigidBody".
    static void RegisterLua(lua_State* L);

    Handle transform;             // the owner's Transform, fixed at construction
    vec2 velocity;                // world units per second
    float mass = 1.0f;            // always finite and above 0: scripts cannot set anything else
    bool ignoreDrag = false;      // gravity still acts when set
    bool warnedNotFinite = false; // a step gave a value that is not finite, and that was logged
};
} // namespace Components
