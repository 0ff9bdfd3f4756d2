/*
 * Checks the RigidBody binding through scripts and through level tables, reading the state back
 * from Lua and from C++. The first test covers registration of both physics types; the others use
 * a world in which Make builds an object from a Lua table and gives scripts a global of that name.
 * ExpectCases runs snippets and compares their comma-separated results, or the message behind
 * "error: ", with the expected text. The later tests cover refused values, loading from a table,
 * and references that outlive their component or their space.
 */
#include "Physics/PhysicsWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using PhysicsTests::PhysicsWorld;
using TestSupport::LogCapture;

using PhysicsRegistration = LuaTests::ScriptWorld;

TEST_F(PhysicsRegistration, PhysicsSystemRegistersBothTypes)
{
    // Both names must be missing first, so that the tables found in the second loop come from
    // RegisterLua.
    for (const char* name : {"RigidBody", "Collider"})
    {
        luaL_getmetatable(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    game.physics.RegisterLua(game.lua);
    for (const char* name : {"RigidBody", "Collider"})
    {
        luaL_getmetatable(L, name);
        ASSERT_TRUE(lua_istable(L, -1)) << name;
        lua_getfield(L, -1, "GetAllMembers");
        EXPECT_TRUE(lua_iscfunction(L, -1)) << name;
        lua_getfield(L, -2, "__index");
        EXPECT_TRUE(lua_rawequal(L, -1, -3)) << name << ": __index is the metatable itself";
        // Metatable, method and __index are popped in each turn, so the second name starts from
        // the same stack level.
        lua_pop(L, 3);
    }
}

TEST_F(PhysicsWorld, RigidBodyMethods)
{
    Make("object", "{Name = 'Body', RigidBody = {}}");
    ASSERT_EQ(Run("b = object.RigidBody"), "");
    // The cases run in order on one body and build on each other: a mass or velocity set in one
    // still holds in the next. Velocity is therefore set to zero before each force, which leaves
    // only what the force adds.
    ExpectCases({
        {"return b:GetVelocity()", "0.0,0.0"},
        {"b:SetVelocity(1, 2) return b:GetVelocity()", "1.0,2.0"},
        {"return b:GetMass(), b:GetIgnoreDrag()", "1.0,false"},
        {"b:SetVelocity(0, 0) b:ApplyForce(10, 0) return b:GetVelocity()", "10.0,0.0"},
        {"b:SetMass(2) b:SetVelocity(0, 0) b:ApplyForce(10, -4) return b:GetVelocity()", "2.5,-1.0"},
        {"b:SetIgnoreDrag(true) return b:GetIgnoreDrag()", "true"},
        {"b:SetIgnoreDrag(false) return b:GetIgnoreDrag()", "false"},
        {"b:SetIgnoreDrag(1)", "error: bad argument #1 to 'SetIgnoreDrag' (boolean expected, got number)"},
        {"b:SetIgnoreDrag(nil)", "error: bad argument #1 to 'SetIgnoreDrag' (boolean expected, got nil)"},
        {"b:SetVelocity(1)", "error: bad argument #2 to 'SetVelocity' (number expected, got no value)"},
        {"b:SetMass('heavy')", "error: bad argument #1 to 'SetMass' (number expected, got string)"},
        {"b.GetMass(5)", "error: RigidBody expected, got number"},
        {"b.GetMass(object.Transform)", "error: RigidBody expected, got Transform"},
        {"return table.concat(b:GetAllMembers(), ',')", "Velocity,Mass,IgnoreDrag"},
    });
}

// Values that would turn velocities and positions into NaN are refused and the old ones kept.
TEST_F(PhysicsWorld, NonFiniteAndNonPositiveValuesAreRefused)
{
    Make("object", "{Name = 'Body', RigidBody = {Mass = 2, Velocity = {1, 2}}}");
    // The starting values differ from the defaults of mass 1 and velocity 0,0, so a refused call
    // that reset a field would be noticed as well as one that stored its argument.
    ASSERT_EQ(Run("b = object.RigidBody t = object.Transform t:SetPosition(3, 4)"), "");
    {
        LogCapture log;
        // 1e300 is finite as a Lua number but far above the largest float, about 3.4e38, so it
        // would turn infinite when narrowed. Zero and -1 are finite too, but a mass has to be
        // positive.
        const char* refused[] = {
            "b:SetMass(0)",
            "b:SetMass(-1)",
            "b:SetMass(0 / 0)",
            "b:SetMass(math.huge)",
            "b:SetVelocity(0 / 0, 1)",
            "b:SetVelocity(1, -math.huge)",
            "b:SetVelocity(1e300, 0)",
            "b:ApplyForce(math.huge, 0)",
            "b:ApplyForce(0, 0 / 0)",
            "t:SetPosition(0 / 0, 0)",
            "t:SetWorldPosition(1, math.huge)",
        };
        // A refusal is not a Lua error: the script runs on, and only the log tells of it.
        for (const char* code : refused)
            EXPECT_EQ(Run(code), "") << code;
        // Eleven calls have to give eleven warnings, so a call with one bad and one good
        // coordinate still warns once.
        EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, ""), sizeof refused / sizeof refused[0]);
    }
    ExpectCases({
        {"return b:GetMass()", "2.0"},
        {"return b:GetVelocity()", "1.0,2.0"},
        {"return t:GetPosition()", "3.0,4.0,0"},
        {"b:SetMass(0.001) return b:GetMass() > 0", "true"},
    });
    // The level loader goes through the same setters.
    LogCapture levelLog;
    // Both fields are refused separately, which gives two warnings, and the new body keeps its
    // defaults.
    GameObjectHandle loaded = Make("loaded", "{RigidBody = {Mass = -3, Velocity = {0 / 0, 0}}}");
    EXPECT_EQ(Body(loaded)->mass, 1.0f);
    EXPECT_EQ(Body(loaded)->velocity, (vec2{0, 0}));
    EXPECT_EQ(levelLog.Count("Physics", Debug::Level::Warning, ""), 2u);
}

TEST_F(PhysicsWorld, RigidBodyFromALevelTable)
{
    GameObjectHandle object =
        Make("object", "{RigidBody = {Velocity = {1, -2}, Mass = 3, IgnoreDrag = true}}");
    const Components::RigidBodyComponent* body = Body(object);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->velocity, (vec2{1, -2}));
    EXPECT_EQ(body->mass, 3.0f);
    EXPECT_TRUE(body->ignoreDrag);
}

TEST_F(PhysicsWorld, RigidBodyReferencesGoStale)
{
    GameObjectHandle object = Make("object", "{RigidBody = {}}");
    Space* level = root().CreateChildSpace();
    Make("other", "{RigidBody = {}}", level);
    // Both references are taken while their targets exist. One then loses its component and the
    // other its whole space, and each case has its own message.
    ASSERT_EQ(Run("b = object.RigidBody o = other.RigidBody"), "");
    object.Get().RemoveComponent(Components::RigidBody);
    EXPECT_EQ(Run("b:SetMass(4)"), "") << "answers until the sweep";
    // A frame of zero length is enough for the sweep and does not move time on.
    Frame(0.0);
    level->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    // The last case shows that a wrong type is reported as such, before any look at the component
    // or the space.
    ExpectCases({
        {"b:GetMass()", "error: RigidBody component is null"},
        {"b:GetAllMembers()", "error: RigidBody component is null"},
        {"o:GetMass()", "error: RigidBody handle has no space"},
        {"o:GetAllMembers()", "error: RigidBody handle has no space"},
        {"b.GetAllMembers(5)", "error: RigidBody expected, got number"},
    });
}
} // namespace
