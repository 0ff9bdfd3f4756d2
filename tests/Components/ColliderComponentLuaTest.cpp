/*
 * Drives the collider component from level tables and Lua chunks, then compares the Lua answers
 * with the component record in C++. Make builds an object from a table and leaves it as a Lua
 * global of the given name, so a chunk can fetch its Collider, while the Collider helper reads the
 * same record directly. Connected collision functions hang on one Lua reference in handlers, where
 * 0 means that nothing is connected; it has to be released before the record goes. Removed
 * components answer until a frame's sweep, and after that their Lua references raise errors.
 */
#include "Physics/PhysicsWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using PhysicsTests::PhysicsWorld;
using TestSupport::LogCapture;

TEST_F(PhysicsWorld, ColliderSizesItsCircleFromTheScale)
{
    LogCapture log;
    GameObjectHandle scaled = Make("scaled", "{Transform = {Scale = {2, 4}}, Collider = {}}");
    // The circle takes half the average of both scales: (2 + 4) / 2 / 2 = 1.5. The half height is
    // set to the same value.
    EXPECT_FLOAT_EQ(Collider(scaled)->radius, 1.5f);
    EXPECT_FLOAT_EQ(Collider(scaled)->halfHeight, 1.5f);
    EXPECT_FALSE(
        log.Contains("Physics", Debug::Level::Warning, "Collider component does not have a transform"));

    // Created without a Transform. Adding the collider warns, adds one itself and sizes the circle
    // from its scale of 1, which gives a radius of 0.5.
    GameObjectHandle bare = Object(root(), "Bare", false);
    bare.Get().AddComponent(Components::Collider);
    EXPECT_TRUE(
        log.Contains("Physics", Debug::Level::Warning, "Collider component does not have a transform"));
    EXPECT_TRUE(bare.Get().HasComponent(Components::Transform));
    EXPECT_FLOAT_EQ(Collider(bare)->radius, 0.5f);
}

TEST_F(PhysicsWorld, ColliderMethods)
{
    Make("object", "{Name = 'Shape', Collider = {}}");
    ASSERT_EQ(Run("c = object.Collider"), "");
    // The cases share one collider and run in order, so each starts from what the last one left.
    // SetSize takes full lengths: a width of 4 gives radius 2. The group is kept as a signed
    // 16-bit number, so 40000 wraps to 40000 - 65536 = -25536. A refused SetType leaves the type
    // at AABB.
    ExpectCases({
        {"return c:GetType(), c:GetRadius(), c:GetRestitution(), c:GetGhost(), c:GetCollisionGroup()",
         "Circle,0.5,1.0,false,0"},
        {"c:SetSize(4, 2) return c:GetRadius(), c:GetSize()", "2.0,4.0,2.0"},
        {"c:SetRadius(1) return c:GetSize()", "2.0,2.0"},
        {"c:SetType('AABB') return c:GetType()", "AABB"},
        {"c:SetType('Box')", "error: bad argument #1 to 'SetType' (invalid option 'Box')"},
        {"c:SetType()", "error: bad argument #1 to 'SetType' (invalid option '')"},
        {"return c:GetType()", "AABB"},
        {"c:SetType('Circle') return c:GetType()", "Circle"},
        {"c:SetRestitution(0.25) return c:GetRestitution()", "0.25"},
        {"c:SetGhost(true) return c:GetGhost()", "true"},
        {"c:SetGhost(1)", "error: bad argument #1 to 'SetGhost' (boolean expected, got number)"},
        {"c:SetCollisionGroup(40000) return c:GetCollisionGroup()", "-25536"},
        {"c:SetCollisionGroup(-1) return c:GetCollisionGroup()", "-1"},
        {"c:SetCollisionGroup(1.5)", "error: number has no integer representation"},
        {"c:SetCollisionGroup('x')",
         "error: bad argument #1 to 'SetCollisionGroup' (number expected, got string)"},
        {"c:SetSize(1)", "error: bad argument #2 to 'SetSize' (number expected, got no value)"},
        {"c:ConnectCollision(5)",
         "error: bad argument #1 to 'ConnectCollision' (function expected, got number)"},
        {"c.GetType({})", "error: Collider expected, got table"},
        {"return table.concat(c:GetAllMembers(), ',')", "Restitution,Type,Size,Ghost"},
    });
    LogCapture log;
    // Values that are not finite are refused with one warning each and no Lua error. The radius
    // 1.0, size 2,2 and restitution 0.25 are those left by the cases above.
    ExpectCases({
        {"c:SetRadius(0 / 0) return c:GetRadius()", "1.0"},
        {"c:SetSize(math.huge, 1) return c:GetSize()", "2.0,2.0"},
        {"c:SetRestitution(0 / 0) return c:GetRestitution()", "0.25"},
    });
    EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, ""), 3u);
}

TEST_F(PhysicsWorld, ColliderReferencesGoStale)
{
    GameObjectHandle object = Make("object", "{Collider = {}}");
    // The second collider lives in a child space, so that the test can destroy a whole space and
    // not just a component.
    Space* level = root().CreateChildSpace();
    Make("other", "{Collider = {}}", level);
    ASSERT_EQ(Run("c = object.Collider o = other.Collider"), "");
    object.Get().RemoveComponent(Components::Collider);
    EXPECT_EQ(Run("c:SetRadius(2)"), "") << "answers until the sweep";
    // The frame sweeps away the removed collider. Its space lives on, so c then reports a null
    // component.
    Frame(0.0);
    level->destroyRequested = true;
    // Destroys the marked child space, so level must not be used after this. The reference o has
    // lost its space, which gives a different error from c.
    root().DestroyMarkedSpaces(game);
    ExpectCases({
        {"c:GetRadius()", "error: Collider component is null"},
        {"c:GetAllMembers()", "error: Collider component is null"},
        {"o:GetRadius()", "error: Collider handle has no space"},
        {"o:GetAllMembers()", "error: Collider handle has no space"},
        {"c.GetAllMembers(5)", "error: Collider expected, got number"},
    });
}

TEST_F(PhysicsWorld, ColliderFromALevelTable)
{
    GameObjectHandle object =
        Make("object", "{Collider = {Restitution = 0.5, Type = 'AABB', Size = {2, 3}, Ghost = true}}");
    const Components::ColliderComponent* collider = Collider(object);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->restitution, 0.5f);
    EXPECT_EQ(collider->type, Components::ColliderType::AABB);
    // Size holds full lengths and the record holds halves: 2 and 3 become 1.0 and 1.5.
    EXPECT_EQ(collider->radius, 1.0f);
    EXPECT_EQ(collider->halfHeight, 1.5f);
    EXPECT_TRUE(collider->ghost);
}

// Connecting from chunks in the real globals, where a global Spawn stands in for a script's own.
TEST_F(PhysicsWorld, WhichFunctionsConnect)
{
    GameObjectHandle object = Make("object", "{Collider = {}}");
    ASSERT_EQ(Run("c = object.Collider"), "");
    ExpectCases({
        {"c:ConnectCollision(print)", ""},
        {"c:ConnectCollision(function() return 1 end)", ""},
    });
    // Neither print nor a function that uses no outer name carries an environment to look in. Both
    // are accepted without an error and nothing is stored.
    EXPECT_EQ(Collider(object)->handlers.Get(), 0) << "no outer names: nothing connected";
    // The environment must be the first outer name a function captures. In x + Frame the local x
    // comes first, so the call is refused. The second function does carry the environment, but no
    // Spawn exists in it yet.
    ExpectCases({
        {"local x = 1 c:ConnectCollision(function() return x + Frame end)",
         "error: Couldn't get secret environment from function, got x instead"},
        {"c:ConnectCollision(function() return Frame end)",
         "error: Couldn't get Spawn() from secret environment of function"},
        {"c:DisconnectCollision(print)", ""},
    });
    EXPECT_EQ(Collider(object)->handlers.Get(), 0);
    // With a global Spawn defined, the environment of these chunks passes the check. Both
    // functions read a global so that they capture that environment.
    ASSERT_EQ(Run("Spawn = function() end f = function() return Frame end g = function() return Record end"),
              "");
    ASSERT_EQ(Run("c:ConnectCollision(f) c:ConnectCollision(g)"), "");
    EXPECT_NE(Collider(object)->handlers.Get(), 0);
    ASSERT_EQ(Run("c:DisconnectCollision(f)"), "");
    EXPECT_NE(Collider(object)->handlers.Get(), 0) << "g is still connected";
    ASSERT_EQ(Run("c:DisconnectCollision(g)"), "");
    EXPECT_EQ(Collider(object)->handlers.Get(), 0) << "the last one releases the table";

    LogCapture log;
    ASSERT_EQ(Run("c:ConnectCollision(f)"), "");
    // The object goes while f is still connected. The sweep has to release the handler table
    // first, or the record's end would log the error below.
    object.Get().Destroy();
    Frame(0.0);
    EXPECT_FALSE(
        log.Contains("Collider", Debug::Level::Error, "Collider lua event index was not cleaned up!"));
}

TEST_F(PhysicsWorld, ColliderThatLeavesTheStoreWithHandlersIsReported)
{
    LogCapture log;
    {
        GameObjectHandle object = Make("object", "{Collider = {}}");
        // A record built on the stack, outside the store and its clean-up. It is destroyed at the
        // end of the block, which is when the leftover reference is reported.
        Components::ColliderComponent record(object);
        record.handlers.Reset(12345); // a reference that nothing released
    }
    // Counted after the block, when the record has gone. The object's own collider has no handlers
    // and adds no line.
    EXPECT_EQ(log.Count("Collider", Debug::Level::Error, "Collider lua event index was not cleaned up!"), 1u);
}
} // namespace
