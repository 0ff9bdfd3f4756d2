#pragma once

#include "Core/System.h"
#include "Core/vec2.h"
#include "Physics/BroadPhase.h"
#include "Physics/Collision.h"
#include "Physics/Raycast.h"

#include <cstdint>
#include <vector>

namespace Physics
{
// Integrates rigid bodies under gravity and drag and resolves circle contacts, space by space. The
// contacts come in the order of a test of every pair of live colliders in store order.
class PhysicsSystem : public Core::System
{
public:
    const char* GetName() override { return "Physics"; }
    bool Initialize(Window* window) override;
    // Moves the bodies, finds the contacts, starts their handlers and pushes the bodies apart; nothing
    // for a paused space. dt: the space's scaled frame time, seconds.
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    // Registers the "RigidBody" and then the "Collider" script types.
    void RegisterLua(Lua::LuaSystem& lua) override;
    // Pushes the "Physics" script table, whose ray queries run on the root space.
    void PushLuaTable(Lua::LuaSystem& lua, Space& rootSpace);
    // Releases the handler tables of the space's colliders marked as destroyed, before the store
    // deletes them.
    void OnObjectsDestroyed(Core::Game& game, Space& space) override;
    void Shutdown() override {}

    // The hits of the segment from `origin` to `origin + direction` on the space's circle colliders,
    // nearest first; equal distances in store order.
    std::vector<RaycastHit> Raycast(Space& space, vec2 origin, vec2 direction, uint16_t ignoreGroup);

    // The pair tests of the last update (for measurements).
    uint64_t GetPairTestCount() const { return pairTests; }

    // Detection through a sort and sweep along x in horizontal strips; false tests every pair. Both give
    // the same contacts in the same order.
    bool broadPhase = true;

    vec2 gravity;          // a force, world units per second squared at mass 1
    float drag = 0.03125f; // the drag force is drag times the square of the speed

private:
    void Integrate(Core::Game& game, Space& space, float dt);
    // Gathers the live colliders, in store order.
    void GatherShapes(Core::Game& game, Space& space);
    void Detect();
    // Queues the outlines of the gathered colliders.
    void DrawShapes(Core::Game& game);
    void DetectAllPairs();
    void DetectCandidates();
    // Runs the pair test of shapes i < j unless they share a group.
    void TestPair(size_t i, size_t j);
    void Respond(Core::Game& game, Space& space);

    // Working lists of one update, kept for their capacity.
    std::vector<CollisionShape> shapes;
    std::vector<Contact> contacts;
    std::vector<uint64_t> touching;
    SweepScratch sweep;
    uint64_t pairTests = 0;
};
} // namespace Physics
