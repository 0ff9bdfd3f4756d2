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
enum class RayHitKind
{
    Miss,
    Hit,
    Overflow, // a square is not finite in this precision
};

struct RayHit
{
    RayHitKind kind;
    vec2 point;
    float distance;
};

// The segment from o to o + d against the circle of centre c and radius r, all finite, worked out in
// `Real` and rounded to float at the end.
template <typename Real> RayHit IntersectRay(vec2 o, vec2 d, vec2 c, float radius)
{
    const Real ox = o.x, oy = o.y, dx = d.x, dy = d.y, r = radius;
    const Real mx = static_cast<Real>(c.x) - ox, my = static_cast<Real>(c.y) - oy;
    const Real mm = mx * mx + my * my;
    const Real rr = r * r;
    const Real dm = dx * mx + dy * my;
    if (!std::isfinite(mm) || !std::isfinite(rr) || !std::isfinite(dm))
        return {RayHitKind::Overflow, {}, 0};
    // The origin lies inside or on the circle.
    if (rr >= mm)
        return {RayHitKind::Hit, o, 0};
    // The centre is not ahead of the origin.
    if (dm <= 0)
        return {RayHitKind::Miss, {}, 0};
    const Real a = dx * dx + dy * dy;
    const Real b = -2 * dm;
    const Real k = mm - rr;
    const Real discriminant = b * b - 4 * a * k;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(discriminant))
        return {RayHitKind::Overflow, {}, 0};
    if (discriminant < 0 || a == 0)
        return {RayHitKind::Miss, {}, 0};
    const Real root = std::sqrt(discriminant);
    const Real t1 = (root - b) / (2 * a);
    const Real t2 = (-root - b) / (2 * a);
    const bool keep1 = t1 >= 0 && t1 <= 1;
    const bool keep2 = t2 >= 0 && t2 <= 1;
    if (!keep1 && !keep2)
        return {RayHitKind::Miss, {}, 0};
    const Real t = keep1 && keep2 ? std::min(t1, t2) : (keep1 ? t1 : t2);
    const Real length = std::sqrt(a);
    return {RayHitKind::Hit,
            {static_cast<float>(ox + dx * t), static_cast<float>(oy + dy * t)},
            static_cast<float>(length * t)};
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
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(collider.radius))
        return false;
    // Single precision unless a square overflows there (a very long ray or far circle): double
    // precision then holds every square of float values.
    RayHit hit = IntersectRay<float>(origin, direction, centre, collider.radius);
    if (hit.kind == RayHitKind::Overflow)
        hit = IntersectRay<double>(origin, direction, centre, collider.radius);
    if (hit.kind != RayHitKind::Hit)
        return false;
    hits.push_back({collider.owner, hit.point, hit.distance});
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
