#pragma once

#include "Components/Component.h"
#include "Components/ComponentType.h"
#include "Objects/Handle.h"

#include <cstdint>

struct lua_State;

namespace Components
{
// An object's placement and its place in the space's hierarchy of transforms. Position and rotation
// are local to the parent; world values are worked out through the parent chain on every call. Child
// lists run from the newest child. A parent that no longer resolves (its Transform was removed on its
// own and swept) counts as none: the orphan behaves as a Transform at the top with its local values.
struct TransformComponent : Component
{
    static constexpr ComponentType kType = Transform;

    explicit TransformComponent(const GameObjectHandle& ownerHandle) : Component(ownerHandle) {}

    // The parent; fatal without a space and when `parent` does not resolve (null included).
    TransformComponent& GetParent() const;
    // The parent, or null when there is none or it no longer resolves.
    TransformComponent* FindParent() const;

    // World units.
    void GetWorldPosition(float& x, float& y) const;
    void SetWorldPosition(float x, float y);
    // Radians: the sum of the rotations along the chain, not wrapped.
    float GetWorldRotation() const;
    void SetWorldRotation(float radians);

    // Moves the Transform under the Transform `newParent` of the same space, or to the top for the
    // null handle. keepLocal false keeps the world placement, true the local values.
    void SetParent(Handle newParent, bool keepLocal);
    // Detaches the Transform from its parent; keepLocal false first bakes the world placement in.
    void ClearParent(bool keepLocal);
    // Whether `h` is this Transform or one of its descendants.
    bool IsDescendant(Handle h) const;

    // The "Transform" script type.
    static void RegisterLua(lua_State* L);
    // The Transform that argument 1 names, or a Lua error.
    static TransformComponent* CheckLua(lua_State* L);
    // Transform:SetParent(parent, keepLocal), also behind GameObject:SetParent.
    static int SetParentLua(lua_State* L);

    Handle parent;                    // in the same space's Transform store
    Handle firstChild;                // the child linked most recently
    Handle nextSibling;               // the next entry of the parent's child list
    float position[2] = {0.0f, 0.0f}; // local, world units
    float scale[2] = {1.0f, 1.0f};    // never inherited
    int32_t Z = 0;                    // draw depth, never inherited
    float rotation = 0.0f;            // local, radians counter-clockwise

private:
    // World position and rotation in one walk up the chain, so the cost is linear in the depth.
    void WorldPlacement(float& x, float& y, float& radians) const;
};
} // namespace Components
