/*
 * Checks the physics step from the bare circle test up to whole frames: which pairs make contact,
 * how velocities respond, how gravity and drag integrate, and what reaches debug drawing and the
 * profiler. The first two tests call physics functions directly; the others build objects from Lua
 * tables, run frames, then read components, queues or the records left by Touch.lua. Frames of
 * zero time run detection and response without moving anything, and also let scripts connect and
 * destroyed objects be swept. Table-driven tests on the fixture share one world between cases, so
 * a case destroys its objects and runs another frame before the next begins.
 */
#include "Physics/PhysicsSystem.h"
#include "Physics/PhysicsWorld.h"
#include "Support/ProfileScopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using PhysicsTests::PhysicsWorld;

constexpr double kDt = 1.0 / 60.0;

// The pair test itself: contact, point and penetration.
TEST(CollideCircleCircle, PointAndPenetration)
{
    struct Case
    {
        const char* name;
        vec2 a;
        float ra;
        vec2 b;
        float rb;
        bool contact;
        vec2 point;
        float penetration;
    };
    // The expected point is A's centre moved by A's radius towards B. In the diagonal case the
    // centres differ by (3, 4), a distance of 5, so the point is (1, 1) + 1 * (0.6, 0.8) = (1.6,
    // 1.8) and the penetration is 1 + 4.5 - 5 = 0.5. Coincident centres give no direction: the
    // shared centre is the point, and the penetration is 0.75 rather than the radii's sum of 1.
    // Touching exactly counts as a contact of depth 0.
    const Case cases[] = {
        {"touching exactly", {0, 0}, 0.5f, {1, 0}, 0.5f, true, {0.5f, 0}, 0.0f},
        {"just apart", {0, 0}, 0.5f, {1.001f, 0}, 0.5f, false, {}, 0.0f},
        {"overlapping diagonally", {1, 1}, 1.0f, {4, 5}, 4.5f, true, {1.6f, 1.8f}, 0.5f},
        {"same centre", {2, 3}, 0.75f, {2, 3}, 0.25f, true, {2, 3}, 0.75f},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that the size check below counts the contacts of this case
        // alone.
        std::vector<Physics::Contact> contacts;
        Physics::CollisionShape a{Handle(1, 1), c.a, 0.0f, c.ra, c.ra, 0, Components::ColliderType::Circle};
        Physics::CollisionShape b{Handle(2, 1), c.b, 0.0f, c.rb, c.rb, 0, Components::ColliderType::Circle};
        EXPECT_EQ(Physics::CollideCircleCircle(contacts, a, b), c.contact) << c.name;
        // This has to be an ASSERT: the checks below index contacts[0], which is undefined
        // behaviour on an empty vector.
        ASSERT_EQ(contacts.size(), c.contact ? 1u : 0u) << c.name;
        if (!c.contact)
            continue;
        EXPECT_EQ(contacts[0].colliderA, Handle(1, 1));
        EXPECT_EQ(contacts[0].colliderB, Handle(2, 1));
        EXPECT_FLOAT_EQ(contacts[0].point.x, c.point.x) << c.name;
        EXPECT_FLOAT_EQ(contacts[0].point.y, c.point.y) << c.name;
        EXPECT_FLOAT_EQ(contacts[0].penetration, c.penetration) << c.name;
    }
}

TEST(Normalize, LeavesTinyVectorsAlone)
{
    vec2 v{3, 4};
    Physics::Normalize(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    // The length 1e-7 is too short to give a direction. The comparison is exact because the vector
    // must come back unchanged; dividing by its length would have made x equal to 1.
    vec2 tiny{1e-7f, 0};
    Physics::Normalize(tiny);
    EXPECT_EQ(tiny.x, 1e-7f);
}

// Which pairs of colliders in a real space report contacts to a script's handlers.
TEST_F(PhysicsWorld, PairsThatTouch)
{
    struct Case
    {
        const char* name;
        const char* a; // the members of A's Collider
        const char* b;
        float bx;          // B's x; both on y = 0, A at the origin
        const char* setup; // run once both exist, as A and B
        bool touch;
    };
    // Circles default to a radius of 0.5 here, so two of them touch up to a distance of 1. Equal
    // non-zero groups suppress a contact, while group 0 suppresses nothing, not even against
    // itself. Groups compare by their low 16 bits: 40000 - 65536 = -25536, so those two are the
    // same group. In the last case A's radius of 1 and half of B's width of 3 add up to exactly
    // the distance, 2.5.
    const Case cases[] = {
        {"touching exactly", "{}", "{}", 1.0f, "", true},
        {"apart", "{}", "{}", 1.01f, "", false},
        {"same centre", "{}", "{}", 0.0f, "", true},
        {"group 0 with group 0", "{}", "{}", 0.5f, "", true},
        {"same group", "{}", "{}", 0.5f, "A.Collider:SetCollisionGroup(4) B.Collider:SetCollisionGroup(4)",
         false},
        {"same low 16 bits", "{}", "{}", 0.5f,
         "A.Collider:SetCollisionGroup(40000) B.Collider:SetCollisionGroup(-25536)", false},
        {"different groups", "{}", "{}", 0.5f,
         "A.Collider:SetCollisionGroup(4) B.Collider:SetCollisionGroup(5)", true},
        {"group and no group", "{}", "{}", 0.5f, "A.Collider:SetCollisionGroup(4)", true},
        {"ghost", "{Ghost = true}", "{}", 0.5f, "", true},
        {"box over a circle", "{Type = 'AABB', Size = {4, 4}}", "{}", 0.5f, "", false},
        {"circle over a box", "{}", "{Type = 'AABB', Size = {4, 4}}", 0.5f, "", false},
        {"two boxes", "{Type = 'AABB'}", "{Type = 'AABB'}", 0.0f, "", false},
        {"bigger radii reach", "{}", "{}", 2.5f, "A.Collider:SetRadius(1) B.Collider:SetSize(3, 1)", true},
    };
    for (const Case& c : cases)
    {
        GameObjectHandle objectA = Scripted(
            "A", std::string("{Name = 'A', Transform = {Position = {0, 0}}, Collider = ") + c.a + "}",
            "Scripts/Touch.lua");
        GameObjectHandle objectB = Scripted("B",
                                            "{Name = 'B', Transform = {Position = {" + std::to_string(c.bx) +
                                                ", 0}}, Collider = " + c.b + "}",
                                            "Scripts/Touch.lua");
        ASSERT_EQ(Run(c.setup), "") << c.name;
        // Physics runs before the Lua system, so contacts found in this frame come before the
        // handlers exist. The records are emptied before the measured frame so that only its
        // contacts are counted.
        Frame(0.0); // the scripts connect their handlers
        TakeRecords();
        Frame(0.0);
        // Both objects run Touch.lua, so one touching pair leaves two records, one from each side.
        EXPECT_EQ(TakeRecords().size(), c.touch ? 2u : 0u) << c.name;
        objectA.Get().Destroy();
        objectB.Get().Destroy();
        // Sweeps the destroyed pair, which would otherwise still be in the stores when the next
        // case builds its own A and B at the same places.
        Frame(0.0);
        TakeRecords();
    }
}

TEST_F(PhysicsWorld, DestroyedCollidersAndTransformsTakeNoPart)
{
    // Neither table gives a position, so both circles lie at the same default place and overlap.
    // The count of 2 below covers both frames: the first only connects the handlers, the second
    // reports the pair once to each side.
    Scripted("A", "{Name = 'A', Collider = {}}", "Scripts/Touch.lua");
    GameObjectHandle b = Scripted("B", "{Name = 'B', Collider = {}}", "Scripts/Touch.lua");
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(TakeRecords().size(), 2u);
    // Removed this frame: still in the store, marked, and skipped.
    b.Get().RemoveComponent(Components::Collider);
    Frame(0.0);
    EXPECT_TRUE(TakeRecords().empty());
}

// A ball of mass 1 against walls, in frames of no time so that nothing moves before the detection.
TEST_F(PhysicsWorld, ImpulseResponse)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> objects; // created in this order, so in this store order
        float vx, vy;                     // the ball's velocity afterwards
        float ox, oy;                     // the other body's velocity afterwards (when there is one)
    };
    // A wall has no RigidBody and acts as an immovable partner, so at the default restitution a
    // ball arriving at 2 leaves at -2. With centres 0.89 apart the overlap is 0.11, which adds
    // 0.05 to the rebound. For masses 1 and 3 the elastic result is (1 - 3) / 4 * 2 = -1 and 2 * 1
    // / 4 * 2 = 1, keeping the momentum at 2. The two-wall cases pin the order: contacts are
    // resolved one after another, each seeing the velocity left by the one before, so swapping the
    // walls in the store changes the final sign.
    const Case cases[] = {
        {"ball into a wall",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}"},
         -2.0f,
         0.0f,
         0,
         0},
        {"wall first in the store",
         {"{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}",
          "{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}"},
         -2.0f,
         0.0f,
         0,
         0},
        {"penetration correction",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {0.89, 0}}, Collider = {}}"},
         -2.05f,
         0.0f,
         0,
         0},
        {"already separating",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {-2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {0.5, 0}}, Collider = {}}"},
         -2.0f,
         0.0f,
         0,
         0},
        {"softer restitution",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, "
          "Collider = {Restitution = 0.5}}",
          "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}"},
         -1.0f,
         0.0f,
         0,
         0},
        {"ghost wall",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {Ghost = true}}"},
         2.0f,
         0.0f,
         0,
         0},
        {"unequal masses",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Other', Transform = {Position = {1, 0}}, RigidBody = {Mass = 3}, Collider = {}}"},
         -1.0f,
         0.0f,
         1.0f,
         0.0f},
        {"two walls, right one first: the left one undoes it",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {-1, 0}}, Collider = {}}"},
         2.0f,
         0.0f,
         0,
         0},
        {"two walls, left one first: it sees a separating ball",
         {"{Name = 'Ball', Transform = {Position = {0, 0}}, RigidBody = {Velocity = {2, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {-1, 0}}, Collider = {}}",
          "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}"},
         -2.0f,
         0.0f,
         0,
         0},
    };
    for (const Case& c : cases)
    {
        std::vector<GameObjectHandle> made;
        for (const std::string& table : c.objects)
            made.push_back(Make("made", table));
        // One frame of zero time resolves the contacts exactly once; gravity and drag, which scale
        // with the time step, contribute nothing to the velocities checked below.
        Frame(0.0);
        // Handles are picked out by object name because the ball is not always created first. When
        // a case has no object called Other, that handle keeps its null space, which is what the
        // check further down tests.
        GameObjectHandle ball, other;
        for (const GameObjectHandle& object : made)
        {
            if (object.Get().name == "Ball")
                ball = object;
            if (object.Get().name == "Other")
                other = object;
        }
        ASSERT_NE(Body(ball), nullptr);
        // A tolerance is used instead of float equality because results such as -2.05 come from
        // several rounded operations.
        EXPECT_NEAR(Body(ball)->velocity.x, c.vx, 1e-5) << c.name;
        EXPECT_NEAR(Body(ball)->velocity.y, c.vy, 1e-5) << c.name;
        if (other.space != nullptr)
        {
            EXPECT_NEAR(Body(other)->velocity.x, c.ox, 1e-5) << c.name;
            EXPECT_NEAR(Body(other)->velocity.y, c.oy, 1e-5) << c.name;
        }
        for (const GameObjectHandle& object : made)
            object.Get().Destroy();
        Frame(0.0);
    }
}

// The velocity and position of one body, frame by frame, against the integration's formula with the
// space's scaled frame time.
TEST_F(PhysicsWorld, GravityAndDragPerStep)
{
    struct Case
    {
        const char* name;
        float gx, gy, drag;
        // The body's Lua table and the numbers after it describe the same body twice, once for the
        // simulation and once for the formula below. They must be changed together.
        const char* body;
        float vx, vy, mass;
        bool ignoreDrag;
        double frameTime, timeScale;
    };
    const Case cases[] = {
        {"gravity, mass 1", 0, -10, 0.03125f, "{IgnoreDrag = true}", 0, 0, 1, true, kDt, 1},
        {"gravity, mass 2 falls half as fast", 0, -10, 0.03125f, "{IgnoreDrag = true, Mass = 2}", 0, 0, 2,
         true, kDt, 1},
        {"drag only", 0, 0, 0.03125f, "{Velocity = {4, 0}}", 4, 0, 1, false, kDt, 1},
        {"drag and gravity", 0, -9.8f, 0.1f, "{Velocity = {3, 4}, Mass = 0.5}", 3, 4, 0.5f, false, 1.0 / 30.0,
         1},
        {"time scale", 2, -3, 0.03125f, "{Velocity = {1, 1}}", 1, 1, 1, false, kDt, 2},
        {"a tiny velocity has no direction", 0, 0, 0.5f, "{Velocity = {0.0000001, 0}}", 1e-7f, 0, 1, false,
         kDt, 1},
    };
    for (const Case& c : cases)
    {
        // Gravity and drag belong to the physics system and outlive the objects of a case, so they
        // are set again for each one.
        ASSERT_EQ(Run("Physics:SetGravity(" + std::to_string(c.gx) + ", " + std::to_string(c.gy) +
                      ") Physics:SetDrag(" + std::to_string(c.drag) + ")"),
                  "");
        root().timeScale = c.timeScale;
        GameObjectHandle object = Make("body", std::string("{RigidBody = ") + c.body + "}");
        // Read back from the system instead of taken from the case: std::to_string writes six
        // decimals, so the text given to Lua need not yield the same float as the literal. The
        // formula then starts from the values the simulation really uses.
        float gx = game.physics.gravity.x, gy = game.physics.gravity.y, drag = game.physics.drag;
        vec2 v{c.vx, c.vy};
        vec2 p{0, 0};
        // Scaled in double and narrowed once. A frame of 1/60 s at time scale 2 gives a step of
        // 1/30 s.
        const float dt = static_cast<float>(c.frameTime * c.timeScale);
        for (int step = 1; step <= 30; ++step)
        {
            Frame(c.frameTime);
            vec2 force;
            if (!c.ignoreDrag)
            {
                // Drag acts against the velocity held before this step, with a size of speed
                // squared times drag. At speed 4 and drag 0.03125 that is 16 * 0.03125 = 0.5.
                // Below a length of 1e-6 the direction stays unnormalised, so the force on a
                // velocity of 1e-7 is vanishingly small instead of being a division by almost
                // nothing.
                vec2 direction = v;
                float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
                if (length > 1e-6f)
                    direction = {direction.x / length, direction.y / length};
                force = direction * (-(v.x * v.x + v.y * v.y) * drag);
            }
            // Gravity is treated as a force and divided by the mass like drag, which is why mass 2
            // falls half as fast. The position then advances with the new velocity, not the old:
            // after one step at -10 on mass 1, v.y is -0.16667 and p.y is -0.16667 / 60 =
            // -0.00278. Swapping the two updates would break the position checks.
            v.x += (gx + force.x) * dt / c.mass;
            v.y += (gy + force.y) * dt / c.mass;
            p = p + v * dt;
            const Components::RigidBodyComponent* body = Body(object);
            // These are ASSERTs because the state carries over: after one wrong step the later
            // ones would fail as well and bury the step where it began.
            ASSERT_FLOAT_EQ(body->velocity.x, v.x) << c.name << " step " << step;
            ASSERT_FLOAT_EQ(body->velocity.y, v.y) << c.name << " step " << step;
            ASSERT_FLOAT_EQ(TransformOf(object).position[0], p.x) << c.name << " step " << step;
            ASSERT_FLOAT_EQ(TransformOf(object).position[1], p.y) << c.name << " step " << step;
        }
        object.Get().Destroy();
        Frame(0.0);
    }
    // The scale belongs to the root space and not to a case, so it is put back by hand.
    root().timeScale = 1.0;
}

TEST_F(PhysicsWorld, TheNamedFigures)
{
    // Speed 4 against drag 0.03125: a force of 0.5 against the motion.
    GameObjectHandle slow = Make("slow", "{RigidBody = {Velocity = {4, 0}}}");
    // Gravity (0, -10) on mass 2: -5 per second.
    GameObjectHandle falling = Make("falling", "{RigidBody = {Mass = 2, IgnoreDrag = true}}");
    ASSERT_EQ(Run("Physics:SetGravity(0, -10)"), "");
    Frame(0.5);
    // 4 - 0.5 * 0.5 = 3.75. Only x is checked, and only after the first frame: gravity acts on
    // this body too, and once it has a downward speed the drag no longer points along x alone.
    EXPECT_FLOAT_EQ(Body(slow)->velocity.x, 3.75f);
    EXPECT_FLOAT_EQ(Body(falling)->velocity.y, -2.5f);
    Frame(0.5);
    // Without drag the speed grows linearly, so the second half second adds another -2.5.
    EXPECT_FLOAT_EQ(Body(falling)->velocity.y, -5.0f);
}

TEST_F(PhysicsWorld, ParentedBodyMovesInItsParentsFrame)
{
    Make("parent", "{Transform = {Position = {10, 0}, Rotation = 0}}");
    GameObjectHandle child = Make("child", "{RigidBody = {Velocity = {1, 0}, IgnoreDrag = true}}");
    ASSERT_EQ(Run("child:SetParent(parent, true)"), "");
    Frame(1.0);
    // The stored position is relative to the parent: one second at speed 1 takes it from 0 to 1,
    // and the world position adds the parent's 10.
    EXPECT_FLOAT_EQ(TransformOf(child).position[0], 1.0f);
    float x = 0, y = 0;
    TransformOf(child).GetWorldPosition(x, y);
    EXPECT_FLOAT_EQ(x, 11.0f);
}

TEST_F(PhysicsWorld, PausedSpaceNeitherMovesNorReports)
{
    Space* level = root().CreateChildSpace();
    GameObjectHandle ball =
        Scripted("ball", "{Name = 'Ball', RigidBody = {Velocity = {1, 0}}, Collider = {}}",
                 "Scripts/Touch.lua", level);
    Make("wall", "{Name = 'Wall', Collider = {}}", level);
    // The space must run one frame before it is paused, so that the script has its handler
    // connected. Otherwise the empty records below would prove nothing about the pause.
    Frame(0.0);
    TakeRecords();
    level->paused = true;
    Frame(kDt);
    EXPECT_EQ(TransformOf(ball).position[0], 0.0f);
    EXPECT_TRUE(TakeRecords().empty());
    EXPECT_FLOAT_EQ(Body(ball)->velocity.x, 1.0f);
}

TEST_F(PhysicsWorld, DebugDrawQueuesOutlinesAndArrows)
{
    game.debugDraw = true;
    Make("ball",
         "{Transform = {Position = {1, 2}, Rotation = 0.5, Scale = {2, 2}}, RigidBody = {Velocity = {0, 3}}, "
         "Collider = {}}");
    Make("box", "{Transform = {Position = {-4, 0}}, Collider = {Type = 'AABB', Size = {3, 1}}}");
    Frame(0.0);
    ASSERT_EQ(game.graphics.debugCircles.size(), 1u);
    const Graphics::DebugCircle& circle = game.graphics.debugCircles[0];
    EXPECT_EQ(circle.position, (vec2{1, 2}));
    // The circle's scale is its radius, the default 0.5 times the transform's scale of 2, whereas
    // the box further down is queued with its full size of 3 by 1.
    EXPECT_EQ(circle.scale, (vec2{1, 1}));
    EXPECT_FLOAT_EQ(circle.rotation, 0.5f);
    EXPECT_TRUE(circle.wireframe);
    EXPECT_EQ(circle.segments, 12);
    EXPECT_EQ(circle.colour, (vec4{0, 0, 1, 1}));
    ASSERT_EQ(game.graphics.debugSquares.size(), 1u);
    EXPECT_EQ(game.graphics.debugSquares[0].position, (vec2{-4, 0}));
    EXPECT_EQ(game.graphics.debugSquares[0].scale, (vec2{3, 1}));
    EXPECT_TRUE(game.graphics.debugSquares[0].wireframe);
    // The drag arrow (pointing down, against the motion) and the velocity arrow, each a shaft and a head.
    ASSERT_EQ(game.graphics.debugLines.size(), 6u);
    EXPECT_EQ(game.graphics.debugLines[0].from, (vec2{1, 2}));
    EXPECT_FLOAT_EQ(game.graphics.debugLines[0].to.y, 2.0f - 9.0f * 0.03125f);
    EXPECT_EQ(game.graphics.debugLines[0].colour, (vec4{0, 0, 1, 1}));
    EXPECT_EQ(game.graphics.debugLines[3].to, (vec2{1, 5}));
    EXPECT_EQ(game.graphics.debugLines[3].colour, (vec4{0, 0, 0, 1}));

    game.debugDraw = false;
    // The queues are emptied by hand so that finding them empty after the next frame shows that
    // nothing new was queued with the flag off.
    game.graphics.debugCircles.clear();
    game.graphics.debugSquares.clear();
    game.graphics.debugLines.clear();
    Frame(0.0);
    EXPECT_TRUE(game.graphics.debugCircles.empty());
    EXPECT_TRUE(game.graphics.debugLines.empty());
}

// The update's scopes come in the order of its steps: the detection before the outlines, and no
// detection scope without a live collider, on either detection path.
TEST_F(PhysicsWorld, UpdateScopesInTheOrderOfItsSteps)
{
    const std::vector<std::string> touching = {
        "Physics",
        "Physics/Velocity",
        "Physics/Collision Detection",
        "Physics/Collision Response",
        "Physics/Collision Response/SendEvent",
    };
    const std::vector<std::string> drawn = {
        "Physics",
        "Physics/Velocity",
        "Physics/Collision Detection",
        "Physics/Debug Draw Colliders",
        "Physics/Collision Response",
        "Physics/Collision Response/SendEvent",
    };
    // The response scope opens even with nothing to resolve. With no colliders, turning debug
    // drawing on adds no outline scope either, so one list serves both settings.
    const std::vector<std::string> empty = {"Physics", "Physics/Velocity", "Physics/Collision Response"};
    for (bool broadPhase : {true, false})
    {
        game.physics.broadPhase = broadPhase;
        for (bool withColliders : {true, false})
        {
            for (bool debugDraw : {false, true})
            {
                std::vector<GameObjectHandle> made;
                if (withColliders)
                {
                    made.push_back(Make("a", "{Collider = {}}"));
                    // Half a unit apart, the two circles overlap, which is what brings the
                    // SendEvent scope into the expected lists.
                    made.push_back(Make("b", "{Transform = {Position = {0.5, 0}}, Collider = {}}"));
                }
                game.debugDraw = debugDraw;
                // Discards the scopes recorded by earlier frames, including the clean-up frame of
                // the previous round.
                Debug::Profiler::TakeFrame();
                {
                    // The inner block closes the root scope before the frame is taken. Update is
                    // called directly instead of through Frame, so no other system adds scopes
                    // beneath it.
                    Debug::ProfileScope rootScope("Root");
                    game.physics.Update(game, root(), kDt, 0.0, 0.0);
                }
                const std::vector<std::string>& expected =
                    withColliders ? (debugDraw ? drawn : touching) : empty;
                EXPECT_EQ(TestSupport::ScopePaths(Debug::Profiler::TakeFrame(), 0, ""), expected)
                    << "broad phase " << broadPhase << ", colliders " << withColliders << ", debug draw "
                    << debugDraw;
                // Switched off before the clean-up frame so that it draws no outlines.
                game.debugDraw = false;
                for (const GameObjectHandle& object : made)
                    object.Get().Destroy();
                Frame(0.0);
                game.graphics.debugCircles.clear();
            }
        }
    }
    game.physics.broadPhase = true;
}

TEST_F(PhysicsWorld, BodyWhoseTransformIsGoneIsSkipped)
{
    GameObjectHandle object =
        Make("body", "{RigidBody = {Velocity = {1, 0}, IgnoreDrag = true}, Collider = {}}");
    Make("other", "{Transform = {Position = {0.5, 0}}, Collider = {}}");
    // The Transform alone goes; the body and collider keep its handle, which is stale after the sweep.
    object.Get().RemoveComponent(Components::Transform);
    // Several frames are needed to cover both states: the removed Transform is at first only
    // marked, and after the sweep the handles kept by the body and collider no longer resolve.
    Frames(3, kDt);
    EXPECT_FLOAT_EQ(Body(object)->velocity.x, 1.0f) << "never pushed by the overlapping collider";
    EXPECT_FLOAT_EQ(Body(object)->velocity.y, 0.0f);
}
} // namespace
