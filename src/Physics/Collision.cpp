#include "Physics/Collision.h"

#include <cmath>

namespace Physics
{
bool CollideCircleCircle(std::vector<Contact>& contacts, const CollisionShape& a, const CollisionShape& b)
{
    // Against NaN every comparison fails, which would put such a circle in contact with all others.
    if (!Finite(a) || !Finite(b))
        return false;
    // Touching circles are in contact.
    if (CirclesApart(a, b))
        return false;
    vec2 d = b.position - a.position;
    float rSum = a.radius + b.radius;
    float distanceSquared = d.x * d.x + d.y * d.y;
    // Centres on top of each other have no direction; the contact point is then A's centre.
    float penetration = distanceSquared == 0.0f ? a.radius : rSum - std::sqrt(distanceSquared);
    vec2 n = d;
    Normalize(n);
    contacts.push_back({a.collider, b.collider, a.position + n * a.radius, penetration});
    return true;
}

bool CollideNone(std::vector<Contact>&, const CollisionShape&, const CollisionShape&)
{
    return false;
}

PairTest SelectPairTest(Components::ColliderType first, Components::ColliderType second)
{
    static const PairTest kTests[4] = {CollideCircleCircle, CollideNone, CollideNone, CollideNone};
    // Types 1 and 0 give slot 2.
    int index = static_cast<int>(first) * 2 + static_cast<int>(second);
    return index >= 0 && index < 4 ? kTests[index] : CollideNone;
}
} // namespace Physics
