#pragma once

#include "Components/ColliderComponent.h"
#include "Core/vec2.h"
#include "Objects/Handle.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Physics
{
// One contact of this frame's detection. The colliders are kept by handle: the contact outlives calls
// into scripts that can grow the Collider store, so they are resolved again after each of them.
struct Contact
{
    Handle colliderA; // the one that comes first in the store
    Handle colliderB;
    vec2 point;        // on A's surface towards B, world units
    float penetration; // world units
};

// A live collider as one update's detection sees it: gathered once, in store order, with its Transform's
// world placement (which no step of the detection changes).
struct CollisionShape
{
    Handle collider;
    vec2 position;    // world units
    float rotation;   // radians
    float radius;     // world units
    float halfHeight; // world units
    uint16_t group;   // 0 is no group
    Components::ColliderType type;
};

// Whether the shape's position and radius are finite; only such circles touch anything.
inline bool Finite(const CollisionShape& shape)
{
    return std::isfinite(shape.position.x) && std::isfinite(shape.position.y) && std::isfinite(shape.radius);
}

// Scales the vector to length 1 when its length is above 10^-6; leaves it unchanged otherwise.
inline void Normalize(vec2& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (static_cast<double>(length) > 1e-6)
    {
        v.x /= length;
        v.y /= length;
    }
}

// Whether two circles are apart (touching ones are not); the first step of CollideCircleCircle, inline
// so that the all-pairs loop rejects most pairs without a call.
// Either order of the two circles gives the same answer, bit for bit.
inline bool CirclesApart(float ax, float ay, float ar, float bx, float by, float br)
{
    float dx = bx - ax, dy = by - ay;
    float rSum = ar + br;
    return rSum * rSum < dx * dx + dy * dy;
}
inline bool CirclesApart(const CollisionShape& a, const CollisionShape& b)
{
    return CirclesApart(a.position.x, a.position.y, a.radius, b.position.x, b.position.y, b.radius);
}

// The pair tests: append the contact of a and b and answer whether there is one.
bool CollideCircleCircle(std::vector<Contact>& contacts, const CollisionShape& a, const CollisionShape& b);
bool CollideNone(std::vector<Contact>& contacts, const CollisionShape& a, const CollisionShape& b);

using PairTest = bool (*)(std::vector<Contact>&, const CollisionShape&, const CollisionShape&);
// The pair test for the types of the earlier and the later collider of a pair.
PairTest SelectPairTest(Components::ColliderType first, Components::ColliderType second);
} // namespace Physics
