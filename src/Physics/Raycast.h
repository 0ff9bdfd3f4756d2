#pragma once

#include "Components/ColliderComponent.h"
#include "Core/vec2.h"
#include "Objects/GameObjectHandle.h"

#include <cstdint>
#include <vector>

namespace Physics
{
// One ray hit.
struct RaycastHit
{
    GameObjectHandle owner; // the hit collider's owner
    vec2 point;             // where the ray meets the circle, world units
    float distance;         // from the ray's origin to the point, world units
};

// Tests the segment from `origin` to `origin + direction` against one circle collider and appends its
// hit; an origin inside the circle hits at the origin. Colliders of the non-zero `ignoreGroup` are
// skipped; ghosts are hit like any other.
bool RaycastCircle(std::vector<RaycastHit>& hits, vec2 origin, vec2 direction,
                   const Components::ColliderComponent& collider, uint16_t ignoreGroup);
} // namespace Physics
