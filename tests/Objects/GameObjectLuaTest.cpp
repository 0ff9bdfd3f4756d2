// The "GameObject" script type with real scripts against real spaces.
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Records = std::vector<std::string>;
using ScriptTypesTests::ScriptTypesWorld;

class GameObjectScripts : public ScriptTypesWorld
{
};
} // namespace

TEST_F(GameObjectScripts, OneUserdataPerObject)
{
    GameObjectHandle object = Object(root(), "A");
    // A reference of 0 means no userdata has been made yet. The first Publish makes one and stores
    // its reference; the second must find it again.
    EXPECT_EQ(object.Get().luaReference.Get(), 0);
    Publish("A", object);
    int32_t reference = object.Get().luaReference.Get();
    EXPECT_NE(reference, 0);
    Publish("Again", object);
    EXPECT_EQ(object.Get().luaReference.Get(), reference);
    // The cases run in order on one object, so later ones see the name set by earlier ones.
    // rawequal skips __eq, so true proves a single userdata. A number is accepted as a name and
    // becomes text, while a table is refused.
    ExpectCases({
        {"return rawequal(A, Again), A == Again, getmetatable(A).__name", "true,true,GameObject"},
        {"return tostring(A)", "A"},
        {"A.Name = 'Ship' return tostring(A), A.Name", "Ship,Ship"},
        {"A.Name = 7 return A.Name", "7"},
        {"A.Name = {}", "error: string expected"},
        {"A.Name = 'Ship' A.Health = 1", "error: Tried to assign to a GameObject (Ship.Health)"},
        {"A[{}] = 1", "error: string expected"},
    });
}

// Methods, fields and component type names win over a child of the same name; a child is looked up
// when none of these match.
TEST_F(GameObjectScripts, IndexPrecedence)
{
    GameObjectHandle holder = Object(root(), "Holder");
    // RigidBody is not added, so H.RigidBody gives nil although a child has that name: a known
    // component type ends the lookup even when the object lacks it.
    holder.Get().AddComponent(Components::Script);
    Publish("H", holder);
    // Children whose names compete with methods, fields and component types.
    for (const char* name : {"Gun", "Destroy", "Name", "Parent", "Transform", "Script", "RigidBody"})
    {
        Publish("Child", Object(root(), name));
        // An empty result means that the script ran without an error and returned nothing.
        ASSERT_EQ(Eval("Child:SetParent(H)"), "");
    }
    Publish("Gun", Object(root(), "Unrelated"));
    // New children go to the front of the list, so Gun, linked first of seven, is now at index 7.
    // Until this line the global holds an unrelated object, which would not equal H.Gun.
    ASSERT_EQ(Eval("Gun = H:GetChildren()[7]"), "");
    ExpectCases({
        {"return H.Destroy == getmetatable(H).Destroy, type(H.Destroy)", "true,function"},
        {"return H.Name", "Holder"},
        {"return H.Parent, H.Gun.Parent == H", "nil,true"},
        {"return getmetatable(H.Transform).__name, H.Transform:GetOwner() == H", "Transform,true"},
        {"return getmetatable(H.Script).__name", "Script"},
        {"return H.RigidBody", "nil"},
        {"return H.Gun == Gun, H.Gun.Name", "true,Gun"},
        {"return H[{}]", "error: string expected"},
    });
    // The error of an unknown key is the plain message, without a position.
    EXPECT_EQ(Eval("return H.Missing"), "error: GameObject has no member or child called Missing");
    // A number key is turned into text and looked up as a name, so 5 does not pick the fifth
    // child.
    EXPECT_EQ(Eval("return H[5]"), "error: GameObject has no member or child called 5");
    EXPECT_EQ(Eval("return H['%s%n']"), "error: GameObject has no member or child called %s%n");
}

TEST_F(GameObjectScripts, ComponentMethodsAndTheirErrors)
{
    Publish("A", Object(root(), "A", false));
    // The object starts without a Transform, and adding Sprite brings one along. Order matters:
    // the third case reads the Sprite added by the second. Type names are case-sensitive, and 4 is
    // read as a name, not as a type index. In A.Destroy(5) the dot passes 5 as the object itself.
    ExpectCases({
        {"return A:HasComponent('Transform'), A:GetComponent('Transform')", "false,nil"},
        {"return type(A:AddComponent('Sprite')), A:HasComponent('Transform'), A:HasComponent('Sprite')",
         "userdata,true,true"},
        {"local all = A:GetAllComponents() return getmetatable(all.Transform).__name, type(all.Sprite), "
         "all.Script",
         "Transform,userdata,nil"},
        {"A:AddComponent('sprite')", "error: Tried to add a non-existant component sprite"},
        {"A:AddComponent('Transform')", "error: Object already has component Transform!"},
        {"A:HasComponent('Nope')", "error: Tried to check a non-existant component Nope"},
        {"A:GetComponent('Nope')", "error: Tried to get a non-existant component Nope"},
        {"A:RemoveComponent('Nope')", "error: Tried to remove a non-existant component Nope"},
        {"A:RemoveComponent('Audio')", "error: Object does not have component Audio!"},
        {"A:HasComponent({})", "error: string expected"},
        {"A:HasComponent(4)", "error: Tried to check a non-existant component 4"},
        // Names from scripts are never taken as format strings.
        {"A:AddComponent('%s%s%n')", "error: Tried to add a non-existant component %s%s%n"},
        {"A.Name = '%s%d' A['%n'] = 1", "error: Tried to assign to a GameObject (%s%d.%n)"},
        {"A:RemoveComponent('Sprite') return A:HasComponent('Sprite')", "false"},
        {"A.Destroy(5)", "error: GameObject expected"},
    });
}

TEST_F(GameObjectScripts, HierarchyMethods)
{
    GameObjectHandle parent = Object(root(), "Parent");
    Publish("P", parent);
    for (const char* name : {"First", "Second", "Third"})
    {
        Publish(name, Object(root(), name, false));
        ASSERT_EQ(Eval(std::string(name) + ":SetParent(P)"), "") << name;
    }
    Publish("Bare", Object(root(), "Bare", false));
    // First, Second and Third were linked in that order, so the list reads backwards. SetParent
    // adds a missing Transform before it checks the parent, so Bare has one even after the failed
    // call with 5. The refused SetParent(P, 1) links nothing, as the later count of 2 shows. P
    // cannot go under its own child First, which would close a loop.
    ExpectCases({
        {"local c = P:GetChildren() return #c, c[1].Name, c[2].Name, c[3].Name", "3,Third,Second,First"},
        {"return First:GetParent() == P, First.Parent == P, P:GetParent()", "true,true,nil"},
        {"return #Bare:GetChildren(), Bare:GetParent()", "0,nil"},
        {"Bare:ClearParent() return Bare:HasComponent('Transform')", "false"},
        {"Bare:SetParent(5)", "error: Transform, GameObject, or nil expected"},
        {"return Bare:HasComponent('Transform')", "true"},
        {"Bare:SetParent(P, 1)", "error: boolean expected"},
        {"Second:ClearParent() local c = P:GetChildren() return #c, c[1].Name, c[2].Name", "2,Third,First"},
        {"P:SetParent(First)", "error: Cannot set a transform's parent to a descendant"},
    });
}

TEST_F(GameObjectScripts, DestroyedObjectsAnswerUntilTheSweep)
{
    GameObjectHandle parent = Object(root(), "Parent");
    GameObjectHandle child = Object(root(), "Child");
    Publish("P", parent);
    Publish("C", child);
    // Kept takes the child's userdata before the destruction, for the identity check after the
    // sweep.
    ASSERT_EQ(Eval("C:SetParent(P) Kept = P.Child P:Destroy()"), "");
    EXPECT_TRUE(parent.Get().destroyed);
    EXPECT_TRUE(child.Get().destroyed);
    // Destroy marks both objects but leaves them in place, so links, names and even AddComponent
    // still work here.
    ExpectCases({
        {"return P.Child == C, P.Child.Name, #P:GetChildren()", "true,Child,1"},
        {"return type(P:AddComponent('Script'))", "userdata"},
    });
    Frame(0.25);
    EXPECT_EQ(root().GetObjectFactory().Count(), 0u);
    // Finding a method does not need the object, so P.Destroy is still a function and the error
    // comes from calling it.
    ExpectCases({
        {"return type(P.Destroy)", "function"},
        {"P:Destroy()", "error: GameObject or space is null"},
        {"return P.Name", "error: GameObject or space is null"},
        {"return tostring(C)", "error: GameObject or space is null"},
        // ClearParent tests the object before its argument; SetParent reads keepLocal first.
        {"P:ClearParent(5)", "error: GameObject or space is null"},
        {"P:SetParent(nil, 5)", "error: boolean expected"},
        {"return Kept == C, rawequal(Kept, C)", "true,true"},
    });
}

TEST_F(GameObjectScripts, ObjectsOfADestroyedSpace)
{
    Space* child = root().CreateChildSpace();
    Publish("A", Object(*child, "A"));
    // DestroyMarkedSpaces relies on this flag, so it is set first. The userdata in A outlives the
    // space and must answer with an error.
    child->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    ExpectCases({
        {"return A.Name", "error: GameObject or space is null"},
        {"return type(A.GetChildren)", "function"},
    });
}

TEST_F(GameObjectScripts, ReplacedRegistryEntryIsNotTakenAsTheObject)
{
    GameObjectHandle object = Object(root(), "A");
    Publish("A", object);
    std::string reference = std::to_string(object.Get().luaReference.Get());
    ASSERT_EQ(Eval("__registry[" + reference + "] = {}"), "");
    // Publish must notice that the stored value is no longer a GameObject userdata, make a new one
    // and put it back under the same reference.
    Publish("Again", object);
    EXPECT_EQ(Eval("return getmetatable(Again).__name, Again.Name"), "GameObject,A");
    EXPECT_EQ(Eval("return rawequal(__registry[" + reference + "], Again)"), "true");
}
