// Scripts that forge engine userdata or replace the upvalues of engine closures get Lua errors.
#include "Objects/ScriptTypesWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ScriptTypesTests::ScriptTypesWorld;

// Adds nothing to ScriptTypesWorld but a suite name of its own. L, root() and the helpers for
// objects, published globals and case tables are inherited.
class HostileScripts : public ScriptTypesWorld
{
};
} // namespace

// debug.setmetatable lets a script put one type's metatable on another type's userdata. A check
// that looked at the metatable alone would accept these values, so the expected errors hold only
// while the engine also examines the userdata itself.
TEST_F(HostileScripts, UserdataGivenAnotherTypesMetatableIsRefused)
{
    GameObjectHandle a = Object(root(), "A");
    a.Get().AddComponent(Components::Script);
    Publish("A", a);
    // B, C and Other get a foreign metatable below and keep it, so they are separate values. A and
    // Root must stay intact, because later cases still call methods on them.
    Publish("B", Object(root(), "B"));
    Publish("C", Object(root(), "C"));
    Publish("Root", root());
    Publish("Other", *root().CreateChildSpace());
    PushScriptReference(a);
    lua_setglobal(L, "ScriptRef");
    // The cases share one Lua state and their order matters: Forged is a global set by one case
    // and read by the next. Returned values are joined with commas. In the last case the first
    // call is cut to one value, 0, and the final call gives all three of its own, hence
    // "0,0.0,0.0,0".
    ExpectCases({
        // A Transform reference read as a Script one (same block, another type).
        {"local t = A:GetComponent('Transform') debug.setmetatable(t, getmetatable(ScriptRef)) "
         "return t:GetSource()",
         "error: Script expected, got another userdata"},
        {"local t = A:GetComponent('Transform') debug.setmetatable(t, getmetatable(ScriptRef)) "
         "return ScriptRef == t",
         "false"},
        // Blocks smaller than the type's.
        {"debug.setmetatable(Other, getmetatable(A:GetComponent('Transform'))) return Other:GetPosition()",
         "error: Transform expected, got another userdata"},
        {"debug.setmetatable(B, getmetatable(A:GetComponent('Transform'))) return B:GetPosition()",
         "error: Transform expected, got another userdata"},
        {"local f = io.tmpfile() debug.setmetatable(f, getmetatable(Root)) return f:GetPriority()",
         "error: Space expected, got another userdata"},
        {"local f = io.tmpfile() debug.setmetatable(f, getmetatable(Root)) return f.Anything",
         "error: Space expected, got another userdata"},
        {"debug.setmetatable(C, getmetatable(Root)) return C:GetPriority()",
         "error: Space expected, got another userdata"},
        {"Forged = Root:CreateChildSpace() debug.setmetatable(Forged, getmetatable(A)) "
         "return Forged:GetComponent('Transform')",
         "error: GameObject expected, got another userdata"},
        {"A:GetComponent('Transform'):SetParent(Forged)", "error: Transform, GameObject, or nil expected"},
        {"local t = A:GetComponent('Transform') debug.setmetatable(t, getmetatable(A)) "
         "return Root:CreateObject({Children = {}}) ~= nil",
         "true"},
        // The genuine ones still work.
        {"return Root:GetPriority(), A:GetComponent('Transform'):GetPosition()", "0,0.0,0.0,0"},
    });
}

TEST_F(HostileScripts, ReplacedUpvaluesOfEngineClosuresRaiseErrors)
{
    // A replaced upvalue stays with its closure for the life of the state, so each case damages a
    // different function. The two closing cases call functions that no earlier case touched.
    ExpectCases({
        {"debug.setupvalue(Game.Quit, 1, 5) Game:Quit()", "error: Game function has lost its engine object"},
        {"for key in pairs(__registry) do if type(key) == 'userdata' then "
         "debug.setupvalue(Game.GetFullscreen, 1, key) end end return Game:GetFullscreen()",
         "error: Game function has lost its engine object"},
        {"debug.setupvalue(Physics.GetGravity, 1, io.tmpfile()) return Physics:GetGravity()",
         "error: PhysicsSystem method has lost its engine object"},
        // Another engine object's genuine upvalue.
        {"local _, game = debug.getupvalue(Game.SetDebugDraw, 1) debug.setupvalue(Audio.SetPitch, 1, game) "
         "return Audio:SetPitch(1)",
         "error: Audio function has lost its engine object"},
        {"debug.setupvalue(Graphics.GetCamera, 1, 42) return Graphics:GetCamera()",
         "error: Graphics function has lost its engine object"},
        {"local _, audio = debug.getupvalue(Audio.SetPitch, 1) debug.setupvalue(Graphics.SpawnParticles, 1, "
         "audio) "
         "Graphics:SpawnParticles(0, 0)",
         "error: Graphics function has lost its engine object"},
        // The closures left alone still work.
        {"return type(Physics:GetDrag())", "number"},
        {"return math.type(Graphics:GetScreenSize())", "integer"},
    });

    RunScript(root(), "ReplacedUpvalues.lua");
    Frame(0.25);
    const std::string lost = "Input connect function has lost its environment or event";
    std::vector<std::string> records = TakeRecords();
    // Must be an ASSERT: the checks below index records 0 to 4, and a shorter list would be read
    // past its end.
    ASSERT_EQ(records.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(records[i].find("false"), std::string::npos) << records[i];
    // Same three records as the loop above: each has to hold both "false" and the lost-environment
    // text.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(records[i].find(lost), std::string::npos) << records[i];
    EXPECT_NE(records[3].find("dofile's environment is not a table"), std::string::npos) << records[3];
    EXPECT_NE(records[4].find("Spawn's upvalue is not a Script reference"), std::string::npos) << records[4];
}
