#include "Physics/PhysicsSystem.h"

#include "Components/ColliderComponent.h"
#include "Components/RigidBodyComponent.h"
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Physics/BroadPhase.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>

namespace Physics
{
namespace
{
constexpr vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kAllowedOverlap = 0.01f; // world units
// Share of the excess overlap that is added to the impulse: a penetration of 0.21 adds (0.21 -
// 0.01) * 0.5 = 0.1.
constexpr float kCorrection = 0.5f;
constexpr int32_t kOutlineSegments = 12;

float Dot(vec2 a, vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

// The RigidBody of the collider's owner, by handle; null when the owner or body is gone.
Handle BodyOf(const Components::ColliderComponent& collider)
{
    if (!collider.owner.IsValid())
        return Handle();
    return collider.owner.Get().GetComponent(Components::RigidBody);
}

// Whether one explicit drag step would change the velocity by more than the velocity itself, that is
// reverse the body: drag dt / mass times the speed (times its square where Normalize leaves the velocity
// unscaled) above 1. In double precision, where the square of any float speed is finite.
bool DragStops(vec2 velocity, float drag, float dt, float mass)
{
    const double k = static_cast<double>(drag) * dt / mass;
    const double speedSquared =
        static_cast<double>(velocity.x) * velocity.x + static_cast<double>(velocity.y) * velocity.y;
    if (static_cast<double>(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y)) > 1e-6)
        return k > 0.0 && k * k * speedSquared > 1.0;
    return k * speedSquared > 1.0;
}

bool Finite(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// A step that is not finite leaves the body as it was, with one warning in its lifetime.
void KeepLastFinite(Components::RigidBodyComponent& body)
{
    if (body.warnedNotFinite)
        return;
    Debug::LogMessage("Physics", Debug::Level::Warning,
                      "RigidBody step is not finite, keeping its last finite velocity and position");
    body.warnedNotFinite = true;
}

// The impulse's new velocity, kept only when finite.
void SetVelocityIfFinite(Components::RigidBodyComponent& body, vec2 velocity)
{
    if (Finite(velocity.x, velocity.y))
        body.velocity = velocity;
    else
        KeepLastFinite(body);
}

// The body's record, looked up afresh so that it can be used after a script has run. The checks
// come first because the store is reached through the owner's space pointer. Respond treats a null
// result as a side at rest that no impulse can move.
Components::RigidBodyComponent* ResolveBody(const GameObjectHandle& owner, Handle body)
{
    if (body.IsNull() || !owner.HasLiveSpace())
        return nullptr;
    return owner.space->GetStore<Components::RigidBodyComponent>().Get(body);
}
} // namespace

bool PhysicsSystem::Initialize(Window*)
{
    // Drag is not touched here and keeps the default from the class.
    gravity = {0.0f, 0.0f};
    return true;
}

void PhysicsSystem::RegisterLua(Lua::LuaSystem& lua)
{
    lua_State* L = lua.GetState();
    Components::RigidBodyComponent::RegisterLua(L);
    Components::ColliderComponent::RegisterLua(L);
}

void PhysicsSystem::Update(Core::Game& game, Space& space, double dt, double, double)
{
    if (space.paused)
        return;
    Debug::ProfileScope scope("Physics");
    Integrate(game, space, static_cast<float>(dt));
    GatherShapes(game, space);
    Detect();
    if (game.debugDraw)
        DrawShapes(game);
    Respond(game, space);
    contacts.clear();
    shapes.clear();
}

void PhysicsSystem::Integrate(Core::Game& game, Space& space, float dt)
{
    Debug::ProfileScope scope("Velocity");
    auto& transforms = space.GetStore<Components::TransformComponent>();
    for (Components::RigidBodyComponent& body : space.GetStore<Components::RigidBodyComponent>())
    {
        Components::TransformComponent* transform = transforms.Get(body.transform);
        if (transform == nullptr)
            continue;
        vec2 velocity = body.velocity;
        // A force of drag times the square of the speed, against the motion.
        vec2 dragForce;
        bool dragStops = false;
        if (!body.ignoreDrag)
        {
            vec2 direction = velocity;
            Normalize(direction);
            dragForce = direction * (-(velocity.x * velocity.x + velocity.y * velocity.y) * drag);
            dragStops = DragStops(velocity, drag, dt, body.mass);
        }
        if (dragStops)
        {
            // The explicit step would overshoot and reverse the body: drag stops it instead.
            dragForce = velocity * (-body.mass / dt);
            velocity.x = gravity.x * dt / body.mass;
            velocity.y = gravity.y * dt / body.mass;
        }
        else
        {
            // Gravity acts as a force too, so it is divided by the mass.
            velocity.x += (gravity.x + dragForce.x) * dt / body.mass;
            velocity.y += (gravity.y + dragForce.y) * dt / body.mass;
        }
        // Local: under a parent the motion is taken in the parent's frame.
        const float x = transform->position[0] + velocity.x * dt;
        const float y = transform->position[1] + velocity.y * dt;
        if (Finite(velocity.x, velocity.y) && Finite(x, y))
        {
            body.velocity = velocity;
            transform->position[0] = x;
            transform->position[1] = y;
        }
        else
        {
            KeepLastFinite(body);
        }
        if (game.debugDraw)
        {
            vec2 p;
            transform->GetWorldPosition(p.x, p.y);
            game.graphics.DebugDrawArrow(p, p + dragForce, kBlue);
            game.graphics.DebugDrawArrow(p, p + body.velocity, kBlack);
        }
    }
}

void PhysicsSystem::GatherShapes(Core::Game& game, Space& space)
{
    auto& colliders = space.GetStore<Components::ColliderComponent>();
    auto& transforms = space.GetStore<Components::TransformComponent>();
    shapes.clear();
    const uint32_t count = colliders.Count();
    for (uint32_t i = 0; i < count; ++i)
    {
        const Components::ColliderComponent& collider = colliders[i];
        if (collider.destroyed)
            continue;
        const Components::TransformComponent* transform = transforms.Get(collider.transform);
        if (transform == nullptr || transform->destroyed)
            continue;
        CollisionShape shape;
        shape.collider = colliders.HandleAt(i);
        if (transform->parent.IsNull())
            shape.position = {transform->position[0], transform->position[1]};
        else
            transform->GetWorldPosition(shape.position.x, shape.position.y);
        shape.rotation = game.debugDraw ? transform->GetWorldRotation() : 0.0f;
        shape.radius = collider.radius;
        shape.halfHeight = collider.halfHeight;
        shape.group = collider.group;
        shape.type = collider.type;
        shapes.push_back(shape);
    }
}

// After the detection, so that the profile lists "Collision Detection" before "Debug Draw Colliders".
void PhysicsSystem::DrawShapes(Core::Game& game)
{
    for (const CollisionShape& shape : shapes)
    {
        Debug::ProfileScope draw("Debug Draw Colliders");
        if (shape.type == Components::ColliderType::Circle)
        {
            game.graphics.debugCircles.push_back({shape.position,
                                                  {shape.radius, shape.radius},
                                                  kBlue,
                                                  shape.rotation,
                                                  true,
                                                  kOutlineSegments});
        }
        else
        {
            // For a box the radius is half the width: radius 1 and halfHeight 0.5 give the size
            // {2, 1}.
            game.graphics.debugSquares.push_back({shape.position,
                                                  {2.0f * shape.radius, 2.0f * shape.halfHeight},
                                                  kBlue,
                                                  shape.rotation,
                                                  true});
        }
    }
}

void PhysicsSystem::Detect()
{
    contacts.clear();
    // Reset for each space, so after several spaces the count is that of the one updated last.
    pairTests = 0;
    if (broadPhase)
        DetectCandidates();
    else
        DetectAllPairs();
}

void PhysicsSystem::TestPair(size_t i, size_t j)
{
    const CollisionShape& a = shapes[i];
    const CollisionShape& b = shapes[j];
    // Two shapes of group 3 are skipped here, two of group 0 go on to the test.
    if (a.group != 0 && a.group == b.group)
        return;
    // Counts the pairs that pass the group check, including circles rejected just below. Pairs
    // that the broad phase left out never get here, so its count can be lower than that of the
    // all-pairs loop.
    ++pairTests;
    // Most circle pairs are apart: rejected here without the call.
    bool circles = a.type == Components::ColliderType::Circle && b.type == Components::ColliderType::Circle;
    if (circles && CirclesApart(a, b))
        return;
    // The answer can be dropped because the test itself appends the contact.
    SelectPairTest(a.type, b.type)(contacts, a, b);
}

void PhysicsSystem::DetectAllPairs()
{
    const size_t count = shapes.size();
    for (size_t i = 0; i < count; ++i)
    {
        Debug::ProfileScope scope("Collision Detection");
        // Starting above i tests each pair once and makes the earlier shape A; four shapes give
        // six pairs.
        for (size_t j = i + 1; j < count; ++j)
            TestPair(i, j);
    }
}

// The touching pairs come in the all-pairs order, so the contacts do too.
void PhysicsSystem::DetectCandidates()
{
    // As in the all-pairs loop, no detection scope without a live collider.
    if (shapes.empty())
        return;
    Debug::ProfileScope scope("Collision Detection");
    pairTests = FindTouchingPairs(shapes, touching, sweep);
    for (uint64_t pair : touching)
    {
        const CollisionShape& a = shapes[static_cast<size_t>(pair >> 32)];
        const CollisionShape& b = shapes[static_cast<size_t>(pair & 0xFFFFFFFFu)];
        SelectPairTest(a.type, b.type)(contacts, a, b);
    }
}

void PhysicsSystem::Respond(Core::Game& game, Space& space)
{
    Debug::ProfileScope scope("Collision Response");
    lua_State* L = game.lua.GetState();
    auto& colliders = space.GetStore<Components::ColliderComponent>();
    auto& transforms = space.GetStore<Components::TransformComponent>();
    // Indexed, and every record resolved again after each dispatch: handlers can run any script, which
    // may add colliders or bodies and so move every record of those stores.
    for (size_t c = 0; c < contacts.size(); ++c)
    {
        const Contact contact = contacts[c];
        Components::ColliderComponent* a = colliders.Get(contact.colliderA);
        Components::ColliderComponent* b = colliders.Get(contact.colliderB);
        if (a == nullptr || b == nullptr)
            continue;
        const GameObjectHandle ownerA = a->owner;
        const GameObjectHandle ownerB = b->owner;
        const Handle bodyHandleA = BodyOf(*a);
        const Handle bodyHandleB = BodyOf(*b);

        if (L != nullptr)
        {
            Debug::ProfileScope send("SendEvent");
            a->DispatchCollisionEvent(L, ownerB, contact.point);
            b = colliders.Get(contact.colliderB);
            if (b == nullptr)
                continue;
            b->DispatchCollisionEvent(L, ownerA, contact.point);
            a = colliders.Get(contact.colliderA);
            b = colliders.Get(contact.colliderB);
            if (a == nullptr || b == nullptr)
                continue;
        }

        if (a->ghost || b->ghost)
            continue;
        Components::RigidBodyComponent* bodyA = ResolveBody(ownerA, bodyHandleA);
        Components::RigidBodyComponent* bodyB = ResolveBody(ownerB, bodyHandleB);
        if (bodyA == nullptr && bodyB == nullptr)
            continue;
        const Components::TransformComponent* transformA = transforms.Get(a->transform);
        if (transformA == nullptr)
            continue;

        vec2 rv =
            (bodyA != nullptr ? bodyA->velocity : vec2{}) - (bodyB != nullptr ? bodyB->velocity : vec2{});
        vec2 positionA;
        transformA->GetWorldPosition(positionA.x, positionA.y);
        // From B towards A.
        vec2 n = positionA - contact.point;
        Normalize(n);
        float vn = Dot(rv, n);
        if (vn > 0.0f)
            continue; // already separating
        float e = a->restitution < b->restitution ? a->restitution : b->restitution;
        float j = -(1.0f + e) * vn;
        // The overlap beyond the allowed one is corrected through the impulse, not the positions.
        if (contact.penetration - kAllowedOverlap > 0.0f)
            j += (contact.penetration - kAllowedOverlap) * kCorrection;
        float inverseMasses = 0.0f;
        if (bodyA != nullptr)
            inverseMasses += 1.0f / bodyA->mass;
        if (bodyB != nullptr)
            inverseMasses += 1.0f / bodyB->mass;
        j /= inverseMasses;
        if (bodyA != nullptr)
            SetVelocityIfFinite(*bodyA, {bodyA->velocity.x + j * n.x / bodyA->mass,
                                         bodyA->velocity.y + j * n.y / bodyA->mass});
        if (bodyB != nullptr)
            SetVelocityIfFinite(*bodyB, {bodyB->velocity.x - j * n.x / bodyB->mass,
                                         bodyB->velocity.y - j * n.y / bodyB->mass});
    }
}

void PhysicsSystem::OnObjectsDestroyed(Core::Game& game, Space& space)
{
    lua_State* L = game.lua.GetState();
    for (Components::ColliderComponent& collider : space.GetStore<Components::ColliderComponent>())
    {
        if (!collider.destroyed || collider.handlers.Get() == 0)
            continue;
        if (L != nullptr)
            collider.handlers.Release(L);
        collider.handlers.Reset();
    }
}
} // namespace Physics
