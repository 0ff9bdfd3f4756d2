/*
 * Answers segment queries by testing the space's colliders one after another and sorting the
 * collected hits by distance. Positions come from the owners' Transforms at the time of the query,
 * not from the shapes gathered by an update. One circle contributes at most one hit, the nearest
 * point on the segment.
 */
#include "Physics/Raycast.h"

#include "Components/TransformComponent.h"
#include "Debug/Profiler.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace Physics
{
namespace
{
float Dot(vec2 a, vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

// The world position of the owner's live Transform; false when there is none.
bool OwnerPosition(const Components::ColliderComponent& collider, vec2& position)
{
    const GameObjectHandle& owner = collider.owner;
    if (!owner.IsValid())
        return false;
    const GameObject& object = owner.Get();
    if (object.destroyed)
        return false;
    const Components::TransformComponent* transform =
        owner.space->GetStore<Components::TransformComponent>().Get(object.GetTransform());
    if (transform == nullptr || transform->destroyed)
        return false;
    transform->GetWorldPosition(position.x, position.y);
    return true;
}
} // namespace

bool RaycastCircle(std::vector<RaycastHit>& hits, vec2 origin, vec2 direction,
                   const Components::ColliderComponent& collider, uint16_t ignoreGroup)
{
    if (collider.destroyed || (collider.group != 0 && collider.group == ignoreGroup))
        return false;
    vec2 centre;
    if (!OwnerPosition(collider, centre) || collider.type != Components::ColliderType::Circle)
        return false;
    float r = collider.radius;
    vec2 m = centre - origin;
    // An origin on the edge counts as inside.
    if (r * r >= Dot(m, m))
    {
        hits.push_back({collider.owner, origin, 0.0f});
        return true;
    }
    // The origin is outside here, so a segment that does not head towards the centre only gets
    // farther away. A zero direction also ends here.
    if (Dot(direction, m) <= 0.0f)
        return false;
    float a = Dot(direction, direction);
    float b = -2.0f * Dot(m, direction);
    float k = Dot(m, m) - r * r;
    // Points on the circle satisfy a * t * t + b * t + k = 0, with t the fraction of the segment.
    // Origin (0, 0), direction (10, 0), centre (5, 0) and radius 1 give a = 100, b = -100, k = 24
    // and discriminant 400, so t is 0.6 or 0.4 and the hit is (4, 0) at distance 4.
    float discriminant = b * b - 4.0f * a * k;
    if (discriminant < 0.0f || a == 0.0f)
        return false;
    float root = std::sqrt(discriminant);
    float t1 = (root - b) / (2.0f * a);
    float t2 = (-root - b) / (2.0f * a);
    // Beyond 1 the circle lies past the segment's end.
    bool keep1 = t1 >= 0.0f && t1 <= 1.0f;
    bool keep2 = t2 >= 0.0f && t2 <= 1.0f;
    if (!keep1 && !keep2)
        return false;
    float t = keep1 && keep2 ? std::min(t1, t2) : (keep1 ? t1 : t2);
    float length = std::sqrt(Dot(direction, direction));
    hits.push_back({collider.owner, origin + direction * t, length * t});
    return true;
}

std::vector<RaycastHit> PhysicsSystem::Raycast(Space& space, vec2 origin, vec2 direction,
                                               uint16_t ignoreGroup)
{
    Debug::ProfileScope scope("Raycast");
    std::vector<RaycastHit> hits;
    for (const Components::ColliderComponent& collider : space.GetStore<Components::ColliderComponent>())
        RaycastCircle(hits, origin, direction, collider, ignoreGroup);
    // Equal distances keep the store order, so that a query answers the same way every time.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}
} // namespace Physics
