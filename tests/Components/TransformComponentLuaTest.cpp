// The "Transform" script type with real scripts against real spaces.
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Records = std::vector<std::string>;
using ScriptTypesTests::ScriptTypesWorld;

// Adds nothing to its base, from which the tests below take their helpers. Object creates a game
// object with a Transform unless its last argument is false, Publish makes a handle a script
// global, and Eval returns the script's result or error as text, with an empty string for neither.
class TransformScripts : public ScriptTypesWorld
{
};
} // namespace

// The three objects are created before the script runs, and the records are read only after a
// frame has passed.
TEST_F(TransformScripts, PlacementThroughTheChainFromAScript)
{
    Object(root(), "Top");
    Object(root(), "Middle");
    Object(root(), "Bottom");
    RunScript(root(), "Hierarchy.lua");
    Frame(0.25);
    // The records can be checked against each other. Depth 3 is turned by 1.8208, which is the
    // quarter turn 1.5708 plus 0.25. At the top, local and world values agree, so both "cleared"
    // records match. With the local values kept, (-13, 4) turned by a quarter is (-4, -13), and
    // under a parent at (0, 1) that gives the world position (-4, -12) and the rotation 1 + 1.5708
    // = 2.5708.
    EXPECT_EQ(TakeRecords(), (Records{
                                 "turned parent=10.0000,1.0000,1.5708",
                                 "depth 3=8.0000,1.0000,1.8208",
                                 "round trip at depth 3=-3.0000,4.0000,1.0000",
                                 "top moved=-13.0000,4.0000,1.0000",
                                 "cleared, world kept=-13.0000,4.0000,1.0000",
                                 "cleared, local=-13.0000,4.0000,1.0000",
                                 "local kept=-13.0000,4.0000,1.0000",
                                 "local kept, world=-4.0000,-12.0000,2.5708",
                                 "world kept=-4.0000,-12.0000,2.5708",
                             }));
}

TEST_F(TransformScripts, LocalValuesDepthScaleAndWrapping)
{
    GameObjectHandle object = Object(root(), "A");
    Publish("A", object);
    // T has to be a global, because each case below is a separate script that reads it. ASSERT
    // ends the test here if the setup fails, as the cases would then mean nothing.
    ASSERT_EQ(Eval("T = A.Transform"), "");
    // The cases share one Transform and run in order, so each starts from the values the last one
    // left. The refused depth 5.5 shows this: x and y have already become 3 and 4 when the error
    // is raised, while the depth stays 5. An omitted depth keeps the old one, but an explicit nil
    // is an error. Depth wraps to 32 bits, so 2^32 + 7 is read back as 7. Results print floats
    // with a decimal point and integers without, so the text also checks the number type.
    ExpectCases({
        {"return T:GetPosition()", "0.0,0.0,0"},
        {"return math.type(select(3, T:GetPosition()))", "integer"},
        {"return T:GetScale()", "1.0,1.0"},
        {"T:SetPosition(1, 2) return T:GetPosition()", "1.0,2.0,0"},
        {"T:SetPosition(1, 2, 5) return T:GetZ()", "5"},
        {"T:SetPosition(3, 4, 5.5)", "error: number has no integer representation"},
        {"return T:GetPosition()", "3.0,4.0,5"},
        {"T:SetPosition(1, 2, nil)", "error: bad argument #3 to 'SetPosition' (number expected, got nil)"},
        {"T:SetPosition(1)", "error: number expected, got no value"},
        {"T:SetZ(2^32 + 7) return T:GetZ()", "7"},
        {"T:SetZ(-1) return T:GetZ()", "-1"},
        {"T:SetWorldPosition(6, 7, 8) return T:GetWorldPosition()", "6.0,7.0,8"},
        {"T:SetScale(2, 0.5) return T:GetScale()", "2.0,0.5"},
        // Wrapping: the remainder by 6.28318530717958, with the sign of the angle.
        {"T:SetRotation(7) return math.abs(T:GetRotation() - (7 - 6.28318530717958)) < 1e-6", "true"},
        {"T:SetRotation(-7) return math.abs(T:GetRotation() + (7 - 6.28318530717958)) < 1e-6", "true"},
        {"T:SetRotation(6.28318530717958) return T:GetRotation()", "0.0"},
        {"T:SetLocalRotation(-0.5) return T:GetLocalRotation()", "-0.5"},
        {"T:SetWorldRotation(13) return math.abs(T:GetWorldRotation() - (13 - 2 * 6.28318530717958)) < 1e-5",
         "true"},
        {"T:SetRotation('x')", "error: number expected"},
        {"T.GetZ(A)", "error: Transform expected"},
    });
}

// Rotations and scales that are not finite as 32-bit floats are refused with the warning the
// positions give, and the old values stay; huge finite ones are kept as before.
TEST_F(TransformScripts, NonFiniteRotationsAndScalesAreRefused)
{
    // The child's local placement is set before it is parented with keepLocal true, so (1, 0) and
    // 0.25 become relative to the parent's turn of 0.5. The world values checked at the end rest
    // on this.
    Publish("P", Object(root(), "Parent"));
    Publish("C", Object(root(), "Child"));
    ASSERT_EQ(Eval("P.Transform:SetRotation(0.5) P.Transform:SetScale(2, 3) C.Transform:SetPosition(1, 0) "
                   "C.Transform:SetRotation(0.25) C:SetParent(P, true)"),
              "");
    // One script line that must be refused and the warning it must log.
    struct Refused
    {
        const char* code;
        const char* warning;
    };
    const char* rotation = "Transform rotation must be finite, keeping the old rotation";
    const char* scale = "Transform scale must be finite, keeping the old scale";
    // 1e39 is finite as a Lua number but exceeds the largest 32-bit float, about 3.4e38, so it
    // must be refused like infinity and 0 / 0, which is not a number. World rotation is tried both
    // on the parentless P and on C, whose value has to be converted through its parent.
    const Refused refused[] = {
        {"P.Transform:SetRotation(0 / 0)", rotation},
        {"P.Transform:SetLocalRotation(math.huge)", rotation},
        {"P.Transform:SetRotation(1e39)", rotation},
        {"P.Transform:SetWorldRotation(-math.huge)", rotation},
        {"C.Transform:SetWorldRotation(0 / 0)", rotation},
        {"C.Transform:SetWorldRotation(-1e39)", rotation},
        {"P.Transform:SetScale(1e39, 1)", scale},
        {"P.Transform:SetScale(1, 0 / 0)", scale},
        {"P.Transform:SetScale(-math.huge, 1)", scale},
    };
    for (const Refused& r : refused)
    {
        // A new capture for each case keeps the counts from adding up. One matching line and one
        // line in total mean that the refusal logs its warning once and nothing else, and the
        // empty result means that it raises no script error.
        TestSupport::LogCapture log;
        EXPECT_EQ(Eval(r.code), "") << r.code;
        EXPECT_EQ(log.Count("Physics", Debug::Level::Warning, r.warning), 1u) << r.code;
        EXPECT_EQ(log.Lines().size(), 1u) << r.code;
    }
    // The first three cases read what the refusals left behind. The child's rotation is 0.5 + 0.25
    // = 0.75, and its position is (cos 0.5, sin 0.5) = (0.8776, 0.4794), which the parent's scale
    // of (2, 3) does not stretch. A refused scale keeps both axes, even where only one number was
    // bad. The last two cases change the parent, so they must stay at the end.
    ExpectCases({
        {"return P.Transform:GetRotation(), P.Transform:GetScale()", "0.5,2.0,3.0"},
        {"return C.Transform:GetWorldRotation()", "0.75"},
        {"return string.format('%.4f,%.4f', C.Transform:GetWorldPosition())", "0.8776,0.4794"},
        {"P.Transform:SetScale(3e38, -3e38) local x, y = P.Transform:GetScale() return x > 1e38, y < -1e38",
         "true,true"},
        {"P.Transform:SetRotation(1e30) return math.abs(P.Transform:GetRotation()) < 6.3", "true"},
    });
}

TEST_F(TransformScripts, ReferencesAndMembers)
{
    GameObjectHandle object = Object(root(), "A");
    Publish("A", object);
    ASSERT_EQ(Eval("T = A.Transform"), "");
    // Two calls to GetComponent give two distinct Lua values for one Transform, so scripts have to
    // compare with ==, not rawequal or table keys. Comparing a Transform with a game object raises
    // an error instead of giving false. GetAllMembers works with a dot or a colon because it needs
    // no instance.
    ExpectCases({
        {"return getmetatable(T).__name, getmetatable(T).__index == getmetatable(T)", "Transform,true"},
        {"return A:GetComponent('Transform') == A:GetComponent('Transform')", "true"},
        {"return rawequal(A:GetComponent('Transform'), A:GetComponent('Transform'))", "false"},
        {"return T == A", "error: Transform expected"},
        {"return T:GetOwner() == A", "true"},
        {"return T.GetAllMembers()[1], T.GetAllMembers()[2], T.GetAllMembers()[3], #T:GetAllMembers()",
         "Position,Rotation,Scale,3"},
        {"return T:GetParent()", "nil"},
        {"return #T:GetChildren()", "0"},
    });
}

TEST_F(TransformScripts, SetParentAndItsErrors)
{
    GameObjectHandle parent = Object(root(), "Parent");
    GameObjectHandle child = Object(root(), "Child");
    GameObjectHandle grandchild = Object(root(), "Grandchild");
    GameObjectHandle bare = Object(root(), "Bare", false);
    // The stranger lives in a child space to show that parenting across spaces is refused, even
    // between a space and its own child.
    Space* other = root().CreateChildSpace();
    GameObjectHandle stranger = Object(*other, "Stranger");
    Publish("P", parent);
    Publish("C", child);
    Publish("G", grandchild);
    Publish("Bare", bare);
    Publish("Stranger", stranger);
    // Builds the chain P, C, G and shows that the parent may be given as a Transform or as a game
    // object.
    ASSERT_EQ(Eval("C.Transform:SetParent(P.Transform) G.Transform:SetParent(C)"), "");

    // A Transform counts as its own descendant here, so parenting P to itself is refused with the
    // same message as parenting it to G. The keepLocal argument is checked before the chain: C is
    // a descendant of P, yet passing 1 or nil with it reports the missing boolean.
    ExpectCases({
        {"return C.Transform:GetParent() == P.Transform, G.Transform:GetParent() == C.Transform",
         "true,true"},
        {"P.Transform:SetParent(P.Transform)", "error: Cannot set a transform's parent to a descendant"},
        {"P.Transform:SetParent(P)", "error: Cannot set a transform's parent to a descendant"},
        {"P.Transform:SetParent(G.Transform)", "error: Cannot set a transform's parent to a descendant"},
        {"P.Transform:SetParent(5)", "error: Transform, GameObject, or nil expected"},
        {"P.Transform:SetParent(false)", "error: Transform, GameObject, or nil expected"},
        {"P.Transform:SetParent(Stranger.Transform)", "error: Parent transform must have same space"},
        {"P.Transform:SetParent(Stranger)", "error: Parent GameObject transform must have same space"},
        {"P.Transform:SetParent(Bare)", "error: Parent GameObject does not have a transform"},
        {"P.Transform:SetParent(C.Transform, 1)", "error: boolean expected"},
        {"P.Transform:SetParent(C.Transform, nil)", "error: boolean expected"},
        // Nothing changed through the refusals.
        {"return P.Transform:GetParent(), #P.Transform:GetChildren()", "nil,1"},
        {"return Bare:HasComponent('Transform')", "false"},
    });
    // Looks at the stored handle itself, since GetParent also returns nil for a parent that no
    // longer exists.
    EXPECT_TRUE(TransformOf(parent).parent.IsNull());

    // Without the parent argument, or with nil, as ClearParent with the same keepLocal.
    ASSERT_EQ(Eval("P.Transform:SetPosition(5, 0) C.Transform:SetPosition(1, 1)"), "");
    // Each case goes on from the last. Clearing keeps the world position by default, so the local
    // (1, 1) under a parent at (5, 0) becomes (6, 1). Parenting and clearing with keepLocal true
    // leaves (6, 1) alone. Parenting that way again and clearing by default gives 5 + 6 = 11.
    ExpectCases({
        {"C.Transform:SetParent() return C.Transform:GetParent(), C.Transform:GetPosition()",
         "nil,6.0,1.0,0"},
        {"C.Transform:SetParent(P, true) C.Transform:SetParent(nil, true) return C.Transform:GetPosition()",
         "6.0,1.0,0"},
        {"C.Transform:SetParent(P, true) C.Transform:ClearParent() return C.Transform:GetPosition()",
         "11.0,1.0,0"},
        {"C.Transform:ClearParent(1)", "error: boolean expected"},
    });
}

TEST_F(TransformScripts, ChildrenNewestFirstAndReparentingToTheHead)
{
    GameObjectHandle parent = Object(root(), "Parent");
    Publish("P", parent);
    for (const char* name : {"First", "Second", "Third"})
    {
        // The object is published under its own name, which the script text built below uses as a
        // global.
        Publish(name, Object(root(), name));
        ASSERT_EQ(Eval(std::string(name) + ".Transform:SetParent(P.Transform, true)"), "");
    }
    // Setting the parent a child already has takes it out of the list and puts it back at the
    // head: Third, Second, First becomes First, Third, Second. The count of 3 shows that it is not
    // listed twice.
    ExpectCases({
        {"local c = P.Transform:GetChildren() return #c, c[1]:GetOwner().Name, c[2]:GetOwner().Name, "
         "c[3]:GetOwner().Name",
         "3,Third,Second,First"},
        {"First.Transform:SetParent(P) local c = P.Transform:GetChildren() return #c, c[1]:GetOwner().Name, "
         "c[3]:GetOwner().Name",
         "3,First,Second"},
    });
}

TEST_F(TransformScripts, StaleReferencesRaiseTheirErrors)
{
    GameObjectHandle object = Object(root(), "A");
    Space* child = root().CreateChildSpace();
    GameObjectHandle inChild = Object(*child, "B");
    Publish("A", object);
    Publish("B", inChild);
    // T and U are taken while both Transforms exist, so the later cases use references that have
    // outlived their targets.
    ASSERT_EQ(Eval("T = A.Transform U = B.Transform A:RemoveComponent('Transform')"), "");
    // Removed but not yet swept: it still answers.
    EXPECT_EQ(Eval("return T:GetZ()"), "0");
    // The frame sweeps the removed component of A. The child space then goes as a whole, which
    // gives the second kind of stale reference.
    Frame(0.25);
    child->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    // The two errors tell a missing component in a living space from a space that is gone. T == T
    // still holds because Lua finds a value equal to itself without calling the metamethod.
    ExpectCases({
        {"return T:GetZ()", "error: Transform component is null"},
        {"return U:GetZ()", "error: Transform handle has no space"},
        {"return #T:GetAllMembers()", "3"},
        {"return T == T", "true"},
    });
}

// A script removes the Transform of an object whose children live on; they go on as top Transforms.
TEST_F(TransformScripts, OrphanedChildrenAfterTheirParentTransformIsRemoved)
{
    TestSupport::LogCapture log;
    GameObjectHandle parent = Object(root(), "Parent");
    GameObjectHandle child = Object(root(), "Child");
    Publish("P", parent);
    Publish("C", child);
    // Under its parent the child stands at (10 + 1, 0 + 2) = (11, 2). Once the parent Transform is
    // swept, its local (1, 2) serves as the world position.
    ASSERT_EQ(Eval("P.Transform:SetPosition(10, 0) C.Transform:SetPosition(1, 2) C:SetParent(P, true) "
                   "P:RemoveComponent('Transform')"),
              "");
    Frame(0.25);
    // The child is cleared before P gets a new Transform, and the new parenting then links the two
    // in both directions.
    ExpectCases({
        {"return C.Transform:GetWorldPosition()", "1.0,2.0,0"},
        {"return C.Transform:GetParent(), C.Parent, C:GetParent()", "nil,nil,nil"},
        {"C:ClearParent() return C.Transform:GetPosition()", "1.0,2.0,0"},
        {"P:AddComponent('Transform') C:SetParent(P) return C.Transform:GetParent():GetOwner() == P", "true"},
        {"return #P:GetChildren(), P.Child == C", "1,true"},
    });
    EXPECT_FALSE(log.Contains("Transform", Debug::Level::Error, ""));
}

// Every walk of a chain far deeper than the call stack allows: placement, reparenting, the descendant
// test, children and destroying the whole chain.
TEST_F(TransformScripts, ChainsDeeperThanTheCallStack)
{
    RunScript(root(), "DeepChain.lua");
    Frames(2, 0.25);
    // A walk that called itself once per level would need about 200000 nested calls here. The leaf
    // reads the same before and after it is cleared, so its world placement survives leaving the
    // chain, and destroying the chain takes the count from 200002 objects to 1.
    EXPECT_EQ(TakeRecords(), (Records{
                                 "bottom world=0.9881,199999.0000,1.5708",
                                 "round trip=true,true,true",
                                 "leaf world=3.0000,4.0000,0.5000",
                                 "leaf cleared=3.0000,4.0000,0.5000",
                                 "descendant refused=true",
                                 "children=1,1,0",
                                 "objects=200002",
                                 "after destroy=1",
                             }));
}
