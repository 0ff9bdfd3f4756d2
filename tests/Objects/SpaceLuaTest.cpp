// The "Space" script type with real scripts against real spaces.
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Records = std::vector<std::string>;
using ScriptTypesTests::ScriptTypesWorld;

// Adds nothing to the base; it gives these tests a suite of their own.
class SpaceScripts : public ScriptTypesWorld
{
};
} // namespace

TEST_F(SpaceScripts, TreeMethods)
{
    // The cases share one Lua state: A and B are globals that later cases and the Eval calls below
    // still use. New children go to the head of the list, so B, created last, is the first child.
    // The rawequal checks require one userdata per space, not merely equal ones. A.Destroy(5) is
    // called with a dot, which makes 5 the self argument.
    ExpectCases({
        {"return getmetatable(MainSpace).__name, MainSpace == Game.MainSpace", "Space,true"},
        {"MainSpace:Destroy()", "error: Cannot destroy top space"},
        {"return MainSpace:GetParentSpace()", "nil"},
        {"A = MainSpace:CreateChildSpace() B = MainSpace:CreateChildSpace('Levels/B.lvl') return A ~= B",
         "true"},
        {"local c = MainSpace:GetChildSpaces() return #c, rawequal(c[1], B), rawequal(c[2], A)",
         "2,true,true"},
        {"return rawequal(A:GetParentSpace(), A:GetParentSpace()), A:GetParentSpace() == MainSpace",
         "true,true"},
        {"MainSpace:CreateChildSpace({})", "error: string expected"},
        {"A.Destroy(5)", "error: Space expected"},
    });
    ASSERT_NE(root().firstChild, nullptr);
    Space* b = root().firstChild.get();
    Space* a = b->nextSibling.get();
    EXPECT_EQ(b->levelPath, "Levels/B.lvl");
    // Passing a path to CreateChildSpace requests the load at once; A was created without one and
    // has nothing to load.
    EXPECT_TRUE(b->loadRequested);
    EXPECT_FALSE(a->loadRequested);

    // Destroy only sets a flag, so both children still exist and a and b can still be read below.
    ASSERT_EQ(Eval("A:Destroy()"), "");
    EXPECT_TRUE(a->destroyRequested);
    EXPECT_FALSE(b->destroyRequested);
    ASSERT_EQ(Eval("MainSpace:DestroyAllChildSpaces()"), "");
    EXPECT_TRUE(b->destroyRequested);
    EXPECT_FALSE(root().destroyRequested);
}

TEST_F(SpaceScripts, FlagsPriorityAndTimescale)
{
    Publish("S", *root().CreateChildSpace());
    Space& s = *root().firstChild;
    // Pause stores its argument and Unpause the opposite, with a missing argument counting as
    // true. The expected values alternate, so from the second case on a call that changed nothing
    // would fail.
    struct FlagCase
    {
        const char* code;
        bool paused;
    } flags[] = {{"S:Pause()", true},       {"S:Unpause()", false},  {"S:Unpause(false)", true},
                 {"S:Pause(false)", false}, {"S:Pause(true)", true}, {"S:Unpause(true)", false}};
    for (const FlagCase& c : flags)
    {
        ASSERT_EQ(Eval(c.code), "") << c.code;
        EXPECT_EQ(s.paused, c.paused) << c.code;
    }
    // An explicit nil is refused although a missing argument is accepted. Priority needs a whole
    // number and keeps its low 32 bits: 2^32 + 3 is 4294967299 and comes back as 3. The timescale
    // is a float, so 0 reads back as 0.0, and negative values are kept.
    ExpectCases({
        {"S:Pause(nil)", "error: boolean expected, got nil"},
        {"S:Unpause(1)", "error: boolean expected"},
        {"S:SetPriority(1.5)", "error: number has no integer representation"},
        {"S:SetPriority('x')", "error: number expected"},
        {"S:SetPriority(2^32 + 3) return S:GetPriority()", "3"},
        {"S:SetPriority(-4) return S:GetPriority()", "-4"},
        {"S:SetTimescale()", "error: number expected"},
        {"S:SetTimescale(0) return S:GetTimescale()", "0.0"},
        {"S:SetTimescale(-2.5) return S:GetTimescale()", "-2.5"},
        {"S:LoadLevel()", "error: string expected"},
    });
    // These are the last valid values set above. The LoadLevel call without a path failed before
    // it could request a load.
    EXPECT_EQ(s.priority, -4);
    EXPECT_EQ(s.timeScale, -2.5);
    EXPECT_FALSE(s.loadRequested);
    ASSERT_EQ(Eval("S:LoadLevel('Levels/Next.lvl')"), "");
    EXPECT_EQ(s.levelPath, "Levels/Next.lvl");
    EXPECT_TRUE(s.loadRequested);
    // Cleared by hand so that the next check proves ReloadLevel raises the flag itself, with the
    // path left as it was.
    s.loadRequested = false;
    ASSERT_EQ(Eval("S:ReloadLevel()"), "");
    EXPECT_TRUE(s.loadRequested);
    EXPECT_EQ(s.levelPath, "Levels/Next.lvl");
}

TEST_F(SpaceScripts, FindingObjects)
{
    // The names are chosen to collide: two objects share one, another is also a method of Space,
    // and one is a format specifier.
    Object(root(), "Player");
    GameObjectHandle second = Object(root(), "Player");
    Object(root(), "Enemy");
    Object(root(), "AllObjects");
    Object(root(), "%s");
    GameObjectHandle gone = Object(root(), "Gone");
    gone.Get().Destroy();
    // Gone is already marked, so five of the six objects are listed. Indexing a space tries its
    // methods before object names, which is why AllObjects stays a function. FindFirstObject
    // returns no value at all on a miss, so select counts 0 while a local receives nil; indexing
    // by an unknown name raises an error instead. The '%d%n' case checks that a name is copied
    // into the message as it stands, not read as a format.
    ExpectCases({
        {"local all = MainSpace:AllObjects() return #all, all[1].Name, all[3].Name", "5,Player,Enemy"},
        {"return MainSpace.GetAllObjects == MainSpace.AllObjects", "true"},
        {"return #MainSpace:AllObjectsWithName('Player'), #MainSpace:GetAllObjectsWithName('Gone')", "2,0"},
        {"MainSpace:AllObjectsWithName()", "error: string expected"},
        {"return MainSpace:FindFirstObject('Player') == MainSpace:AllObjects()[1]", "true"},
        {"return select('#', MainSpace:FindFirstObject('Gone'))", "0"},
        {"local found = MainSpace:FindFirstObject('Nobody') return found", "nil"},
        {"return MainSpace.Player == MainSpace:AllObjects()[1], MainSpace.Enemy.Name", "true,Enemy"},
        {"return type(MainSpace.AllObjects)", "function"},
        {"return MainSpace['%s'].Name", "%s"},
        {"return MainSpace.Gone", "error: Attempt to index a nil value: Space has no member \"Gone\""},
        {"return MainSpace['%d%n']", "error: Space has no member \"%d%n\""},
        {"return MainSpace[{}]", "error: string expected"},
        {"return getmetatable(MainSpace).__index(MainSpace)", "error: value expected"},
    });
    // The error carries the calling chunk's position.
    EXPECT_EQ(Eval("return MainSpace.Nobody").rfind("error: [string \"return MainSpace.Nobody\"]:1: ", 0),
              0u);

    // Destroyed in this frame: no longer listed, though deleted only at the sweep.
    second.Get().Destroy();
    EXPECT_EQ(Eval("return #MainSpace:AllObjectsWithName('Player')"), "1");
    // Destroy only marks, so the objects can be walked while it is called on each of them.
    for (GameObject& object : root().GetObjectFactory().Objects())
        object.Destroy();
    EXPECT_EQ(Eval("return #MainSpace:AllObjects()"), "0");
}

TEST_F(SpaceScripts, MethodsOfADestroyedSpace)
{
    Object(*root().CreateChildSpace(), "Kept");
    // The global keeps the userdata reachable after its space is gone, which is the state tested
    // here.
    Publish("Dead", *root().firstChild);
    root().firstChild->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    ASSERT_EQ(root().firstChild, nullptr);
    // The calls that need an argument get a valid one, so the missing space is the only error they
    // can report.
    std::vector<ScriptTypesTests::Case> cases;
    for (const char* call :
         {"AllObjects()", "AllObjectsWithName('A')", "FindFirstObject('A')", "LoadLevel('A')",
          "ReloadLevel()", "Pause()", "Unpause()", "CreateChildSpace()", "GetParentSpace()",
          "GetChildSpaces()", "Destroy()", "DestroyAllChildSpaces()", "SetPriority(1)", "GetPriority()",
          "SetTimescale(1)", "GetTimescale()", "GetAllObjects()", "GetAllObjectsWithName('A')"})
    {
        static std::vector<std::string> chunks;
        chunks.push_back("return Dead:" + std::string(call));
        cases.push_back({chunks.back().c_str(), "error: Space was NULL!"});
    }
    // Kept is not a method, so looking it up needs the space and fails. Methods, equality and the
    // metatable belong to the type or the userdata and still work without it.
    cases.push_back({"return Dead.Kept", "error: Space was NULL!"});
    cases.push_back({"return type(Dead.AllObjects)", "function"});
    cases.push_back({"return Dead == Dead, getmetatable(Dead).__name", "true,Space"});
    ExpectCases(cases);
}

TEST_F(SpaceScripts, KeptSpaceAcrossItsDestructionFromAScript)
{
    RunScript(root(), "KeepChildSpace.lua");
    Frame(0.25);
    // Spaces are destroyed between the two frames, so the script's second run meets the space it
    // kept as a null one and records errors.
    root().DestroyMarkedSpaces(game);
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{
                                 "true true",
                                 "priority 0",
                                 "false Space was NULL!",
                                 "false KeepChildSpace.lua:11: Space was NULL!",
                                 "function",
                                 "0",
                             }));
}

TEST_F(SpaceScripts, ScriptEnvironmentsHoldTheirOwnSpace)
{
    // Both objects run the same file, so differences in their records come from the space each
    // runs in. The first four records are Inner's, the last four Top's.
    RunScript(root(), "Environment.lua", "Top");
    RunScript(*root().CreateChildSpace(), "Environment.lua", "Inner");
    Frame(0.25);
    Records records = TakeRecords();
    // Spaces run by priority in post-order: the child first.
    EXPECT_EQ(records, (Records{"false false", "true true", "child", "true", "true true", "true true", "top",
                                "true"}));
}

TEST_F(SpaceScripts, RegistryEntriesAreCheckedBeforeUse)
{
    TestSupport::LogCapture log;
    Space* child = root().CreateChildSpace();
    Publish("Child", *child);
    Publish("A", Object(root(), "A"));
    // A script puts another userdata in place of the child's, then the child is destroyed: the engine
    // clears only a space's own userdata.
    ASSERT_EQ(Eval("for k, v in pairs(__registry) do if rawequal(v, Child) then __registry[k] = A end end"),
              "");
    child->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    // A's userdata sat in the child's registry entry during the destruction. It must come through
    // unharmed, as clearing it would have cut A off from its living object.
    EXPECT_EQ(Eval("return A.Name, Child.GetPriority ~= nil"), "A,true");
    // The child's userdata could no longer be found through its registry entry, yet it must still
    // report a null space instead of reaching the destroyed one.
    EXPECT_EQ(Eval("return Child:GetPriority()"),
              "error: [string \"return Child:GetPriority()\"]:1: Space was NULL!");

    // A foreign value under the root's address is replaced by a new userdata of the root.
    ASSERT_EQ(
        Eval("for k, v in pairs(__registry) do if rawequal(v, MainSpace) then __registry[k] = {} end end"),
        "");
    // Pushing the root finds a table where its userdata should be, logs the warning and stores a
    // new userdata.
    Publish("Root", root());
    EXPECT_TRUE(
        log.Contains("Space", Debug::Level::Warning, "Space already exists in lua registry table as table"));
    // MainSpace still holds the earlier userdata, and equality compares userdata, so the two
    // globals differ although both stand for the root.
    EXPECT_EQ(Eval("return rawequal(Root, MainSpace), Root == MainSpace, Root:GetPriority()"),
              "false,false,0");
    // This time the wrong value is a userdata as well, so checking the Lua type alone would not
    // tell it from a space. Assigning to an existing key is allowed while pairs walks the table.
    ASSERT_EQ(Eval("for k, v in pairs(__registry) do if rawequal(v, Root) then __registry[k] = A end end"),
              "");
    Publish("Again", root());
    // Again must be a Space rather than the object found in the entry, and A must keep working.
    EXPECT_EQ(Eval("return getmetatable(Again).__name, A.Name"), "Space,A");
}
