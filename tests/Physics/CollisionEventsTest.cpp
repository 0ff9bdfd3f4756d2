/*
 * Exercises the Lua collision handlers of colliders: how often they start, what they are told, and
 * what becomes of them when a spawn fails, a handler is disconnected or collider records move. The
 * tests share one rhythm: scripts connect their handlers in the first frame, and touches are
 * reported from the second. The scripts leave lines that TakeRecords hands over and clears, so a
 * call whose result is dropped discards the frames before it. Frames are stepped by 0.0 seconds,
 * which keeps overlapping colliders where they were placed.
 */
#include "Physics/PhysicsWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using PhysicsTests::PhysicsWorld;
using TestSupport::LogCapture;

// The tests look for this text to show that no handler table was left behind, so it has to match
// the logged message.
constexpr const char* kLeak = "Collider lua event index was not cleaned up!";

// Used where a test does not depend on the order in which the handlers of a frame ran.
std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A handler on each of two touching colliders starts as a coroutine of its script in the same frame's
// Lua update, with its own object first and the point on A's surface towards B on both sides.
TEST_F(PhysicsWorld, HandlersStartAsCoroutinesOnBothSides)
{
    // The centres are exactly 1 apart (0.64 + 0.36 = 1), so the colliders only just touch, and the
    // reported point (0.4, 0.3) lies 0.5 from each.
    Scripted("a", "{Name = 'A', Transform = {Position = {0, 0}}, Collider = {}}", "Scripts/Touch.lua");
    Scripted("b", "{Name = 'B', Transform = {Position = {0.8, 0.6}}, Collider = {}}", "Scripts/Touch.lua");
    Frame(0.0); // frame 1: the scripts connect
    EXPECT_TRUE(TakeRecords().empty());
    Frame(0.0);
    // The leading 2 is the frame number. The names swap between the two lines, but the point does
    // not.
    EXPECT_EQ(Sorted(TakeRecords()),
              (std::vector<std::string>{"2 A>B 0.400 0.300 true", "2 B>A 0.400 0.300 true"}));
    Frame(0.0);
    EXPECT_EQ(TakeRecords().size(), 2u) << "started again in every frame of overlap";
}

// The connecting script sits on an object without a collider of its own. Its handler starts once
// for each collider it is connected to, with that collider's object named first.
TEST_F(PhysicsWorld, OneHandlerOnBothCollidersStartsTwice)
{
    Make("a", "{Name = 'A', Collider = {}}");
    Make("b", "{Name = 'B', Transform = {Position = {0.5, 0}}, Collider = {}}");
    GameObjectHandle script = AddScriptObject(root(), "Script");
    ASSERT_TRUE(Script(script)->SetScriptFile(L, "Scripts/Both.lua"));
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(Sorted(TakeRecords()), (std::vector<std::string>{"both A>B", "both B>A"}));
}

// A handler whose coroutine cannot be started must not keep failing each frame, nor take the other
// handlers of the same touch down with it.
TEST_F(PhysicsWorld, FailingSpawnIsLoggedOnceAndDisconnected)
{
    Make("wall", "{Name = 'Wall', Collider = {}}");
    Scripted("ball", "{Name = 'Ball', Transform = {Position = {0.5, 0}}, Collider = {}}",
             "Scripts/Touch.lua");
    // The watcher has no collider; it only listens to a touch between the wall and the ball.
    GameObjectHandle watcher = Scripted("watcher", "{Name = 'Watcher'}", "Scripts/Watcher.lua");
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(Sorted(TakeRecords()).size(), 2u) << "the watcher and the ball's own handler";

    // Without its Script component the watcher's Spawn fails.
    watcher.Get().RemoveComponent(Components::Script);
    Frame(0.0); // swept at its end
    // Drops the lines of the removal frame, so that the count below covers only the three frames
    // that follow.
    TakeRecords();
    LogCapture log;
    Frames(3, 0.0);
    // One error over three frames of contact shows the handler was disconnected at its first
    // failure; left connected, it would have logged three.
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, "Error Dispatching collision event: "), 1u);
    EXPECT_TRUE(log.Contains("Collider", Debug::Level::Error, "ScriptComponent in Spawn is NULL"));
    EXPECT_TRUE(log.Contains("Collider", Debug::Level::Error, "stack traceback")) << "with the traceback";
    std::vector<std::string> records = TakeRecords();
    // One line per frame from the ball, none from the watcher.
    EXPECT_EQ(records.size(), 3u) << "the ball's handler goes on";
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, kLeak), 0u);
}

// Follows one handler table through its life: two entries, one, none and released, then created
// anew by a later connect.
TEST_F(PhysicsWorld, SeveralHandlersDisconnectAndReconnect)
{
    Make("wall", "{Name = 'Wall', Collider = {}}");
    GameObjectHandle box = Scripted("box", "{Name = 'Box', Transform = {Position = {0.5, 0}}, Collider = {}}",
                                    "Scripts/TwoHandlers.lua");
    // Gives the chunks below access to the script's own functions, since a handler is disconnected
    // by passing the same function that was connected.
    PushScriptReference(box);
    lua_setglobal(L, "script");
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(Sorted(TakeRecords()), (std::vector<std::string>{"first Box>Wall", "second Box>Wall"}))
        << "connecting a function twice keeps one entry";

    ASSERT_EQ(Run("box.Collider:DisconnectCollision(script.First)"), "");
    Frame(0.0);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"second Box>Wall"}));

    ASSERT_EQ(Run("box.Collider:DisconnectCollision(script.Second)"), "");
    // A reference of 0 means that the collider holds no table.
    EXPECT_EQ(Collider(box)->handlers.Get(), 0) << "the last disconnect releases the table";
    Frame(0.0);
    EXPECT_TRUE(TakeRecords().empty());
    ASSERT_EQ(Run("box.Collider:DisconnectCollision(script.Second)"), "") << "nothing left to disconnect";

    // Connecting after the release has to build a new table.
    ASSERT_EQ(Run("box.Collider:ConnectCollision(script.Second)"), "");
    Frame(0.0);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"second Box>Wall"}));

    // Destroying the collider with its handler connected releases the table at the sweep.
    LogCapture log;
    box.Get().Destroy();
    Frame(0.0);
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, kLeak), 0u);
}

// A spawn that adds colliders moves every collider record in the middle of the dispatch: the contact is
// resolved again, the other side still hears of it, and the response still applies.
TEST_F(PhysicsWorld, SpawnThatGrowsTheStoreDuringDispatch)
{
    LogCapture log;
    // The grower already touches the wall, which has no RigidBody, and moves towards it at speed
    // 2. Ignoring drag keeps that speed exact for the check below.
    GameObjectHandle grower =
        Scripted("grower",
                 "{Name = 'Grower', RigidBody = {Velocity = {2, 0}, IgnoreDrag = true}, "
                 "Collider = {}}",
                 "Scripts/GrowingSpawn.lua");
    Scripted("wall", "{Name = 'Wall', Transform = {Position = {1, 0}}, Collider = {}}", "Scripts/Touch.lua");
    Frame(0.0);
    TakeRecords();
    // Taken before the dispatching frame, as the baseline for the 40 colliders the handler adds.
    uint32_t before = root().GetStore<Components::ColliderComponent>().Count();
    Frame(0.0);
    EXPECT_EQ(root().GetStore<Components::ColliderComponent>().Count(), before + 40);
    EXPECT_EQ(Sorted(TakeRecords()),
              (std::vector<std::string>{"2 Wall>Grower 0.500 0.000 true", "grew Grower>Wall"}));
    // The wall cannot take up any motion, so the grower turns back at full speed: 2 becomes -2.
    EXPECT_FLOAT_EQ(Body(grower)->velocity.x, -2.0f);
    EXPECT_NE(Collider(grower)->handlers.Get(), 0) << "the handlers moved with their record";
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, kLeak), 0u);
}

// Growth and the sweep move records inside the store; the handler tables move with them.
TEST_F(PhysicsWorld, MovedRecordsKeepTheirHandlers)
{
    // Moves the records twice, first by growth and then by filling holes, and asks after both
    // whether the ball's handler still starts.
    LogCapture log;
    // Handles, not pointers, because the objects are needed again after the store has grown.
    std::vector<GameObjectHandle> fillers;
    for (int i = 0; i < 5; ++i)
        fillers.push_back(Make("filler", "{Transform = {Position = {" + std::to_string(50 + 3 * i) +
                                             ", 0}}, Collider = {}}"));
    // Made after the fillers, so that the wall and the ball sit behind the records that are
    // destroyed later. The fillers, 3 units apart from x = 50 on, touch nothing.
    Make("wall", "{Name = 'Wall', Collider = {}}");
    GameObjectHandle ball = Scripted(
        "ball", "{Name = 'Ball', Transform = {Position = {0.5, 0}}, Collider = {}}", "Scripts/Touch.lua");
    Frame(0.0);
    Frame(0.0);
    // Only the ball has a script, so a touch gives one line, not two.
    EXPECT_EQ(TakeRecords().size(), 1u);
    // Growth: many more colliders.
    for (int i = 0; i < 200; ++i)
        Make("more", "{Transform = {Position = {-50, " + std::to_string(3 * i) + "}}, Collider = {}}");
    // The sweep: holes early in the store take the last records.
    for (const GameObjectHandle& filler : fillers)
        filler.Get().Destroy();
    // Frame 3 ends with the sweep that removes the fillers; only frame 4 runs on the rearranged
    // store.
    Frame(0.0);
    TakeRecords();
    Frame(0.0);
    // The wall is still side A: from its centre at 0 the surface point towards the ball is 0.5,
    // while from the ball at 0.5 it would be 0.
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"4 Ball>Wall 0.500 0.000 true"}));
    EXPECT_NE(Collider(ball)->handlers.Get(), 0);
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, kLeak), 0u);
}

// A ghost still starts its handlers, but the touch changes the velocity of neither side.
TEST_F(PhysicsWorld, GhostsAndBodilessCollidersOnlyReport)
{
    GameObjectHandle ghost =
        Scripted("ghost", "{Name = 'Ghost', RigidBody = {}, Collider = {Ghost = true}}", "Scripts/Touch.lua");
    // Moves straight at the ghost, so any response would show in its velocity; without drag, -1
    // has to stay exactly -1.
    GameObjectHandle body =
        Make("body", "{Name = 'Body', Transform = {Position = {0.5, 0}}, RigidBody = {Velocity = "
                     "{-1, 0}, IgnoreDrag = true}, Collider = {}}");
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"2 Ghost>Body 0.500 0.000 true"}));
    EXPECT_FLOAT_EQ(Body(body)->velocity.x, -1.0f);
    EXPECT_FLOAT_EQ(Body(ghost)->velocity.x, 0.0f);
}
} // namespace
