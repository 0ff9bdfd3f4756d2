/*
 * Builds small trees of spaces under the fixture's root and checks how they are ordered, swept,
 * loaded and destroyed. A new child goes to the head of its parent's list, so a walk meets the
 * newest branch first and a parent after its children; the expected orders below follow from that.
 * The fixture's recorder collects the spaces whose sweeps were announced, and SpaceNames turns
 * those pointers into readable names. Raw Space pointers here are borrowed from the tree and
 * dangle once their space is destroyed, after which they serve as addresses to compare or look up.
 */
#include "Objects/Space.h"

#include "Objects/ObjectFixture.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ObjectTests::ObjectFixture;
using TestSupport::LogCapture;

namespace
{
// Names spaces for readable expectations.
class SpaceNames
{
public:
    void Name(Space* space, const std::string& name) { names[space] = name; }
    // An unnamed space becomes "?" instead of being dropped, so the result keeps the length and
    // positions of the input and a stray space shows up in the failed comparison.
    std::vector<std::string> Of(const std::vector<Space*>& spaces) const
    {
        std::vector<std::string> out;
        for (Space* space : spaces)
        {
            auto found = names.find(space);
            out.push_back(found != names.end() ? found->second : "?");
        }
        return out;
    }

private:
    // Keyed by address and not dereferenced, so spaces that have already been destroyed can still
    // be named from the recorder's list.
    std::map<Space*, std::string> names;
};

// Lists the direct children from head to tail, which is newest first; grandchildren are not
// visited.
std::vector<Space*> Children(Space& space)
{
    std::vector<Space*> children;
    for (Space* child = space.firstChild.get(); child != nullptr; child = child->nextSibling.get())
        children.push_back(child);
    return children;
}
} // namespace

class SpaceTest : public ObjectFixture
{
protected:
    // root with children A then B (B is the newest); A has A1, B has B1.
    void BuildTree()
    {
        names.Name(&root(), "root");
        a = root().CreateChildSpace();
        b = root().CreateChildSpace();
        a1 = a->CreateChildSpace();
        b1 = b->CreateChildSpace();
        names.Name(a, "A");
        names.Name(b, "B");
        names.Name(a1, "A1");
        names.Name(b1, "B1");
    }

    SpaceNames names;
    // Null until BuildTree runs. The tree under root owns these spaces.
    Space* a = nullptr;
    Space* b = nullptr;
    Space* a1 = nullptr;
    Space* b1 = nullptr;
};

TEST_F(SpaceTest, PriorityOrderIsAStableSortOfThePostOrder)
{
    struct Case
    {
        const char* name;
        std::map<std::string, int32_t> priorities;
        std::vector<std::string> order;
    };
    // Higher priorities come first and ties keep the post-order B1, B, A1, A, root. In "two
    // raised", A (3) leads, then B and A1 tie at 2 and stay in that order, then B1 and root follow
    // at 0.
    const Case cases[] = {
        {"all equal", {}, {"B1", "B", "A1", "A", "root"}},
        {"A raised", {{"A", 1}}, {"A", "B1", "B", "A1", "root"}},
        {"root raised", {{"root", 5}}, {"root", "B1", "B", "A1", "A"}},
        {"B1 lowered", {{"B1", -1}}, {"B", "A1", "A", "root", "B1"}},
        {"two raised", {{"A1", 2}, {"B", 2}, {"A", 3}}, {"A", "B", "A1", "B1", "root"}},
    };
    BuildTree();
    std::map<std::string, Space*> byName = {{"root", &root()}, {"A", a}, {"B", b}, {"A1", a1}, {"B1", b1}};
    for (const Case& c : cases)
    {
        // Spaces a case doesn't mention go back to 0, because the same tree serves all the cases
        // and would otherwise carry priorities over from the previous one.
        for (auto& [name, space] : byName)
            space->priority = c.priorities.count(name) != 0 ? c.priorities.at(name) : 0;
        EXPECT_EQ(names.Of(root().GetSpacesByPriority()), c.order) << c.name;
    }
}

TEST_F(SpaceTest, NewChildGoesToTheHeadOfTheList)
{
    BuildTree();
    EXPECT_EQ(Children(root()), (std::vector<Space*>{b, a}));
    EXPECT_EQ(a->parent, &root());
    EXPECT_EQ(a1->parent, a);
}

TEST_F(SpaceTest, DestroyNowTakesChildrenNewestFirstThenTheSpaceAndRelinksSiblings)
{
    // Creation order makes the list newer, doomed, older, so the first destruction unlinks from
    // the middle and has to join newer to older.
    Space* older = root().CreateChildSpace();
    Space* doomed = root().CreateChildSpace();
    Space* newer = root().CreateChildSpace();
    Space* c1 = doomed->CreateChildSpace();
    Space* c2 = doomed->CreateChildSpace();
    Space* g = c2->CreateChildSpace();
    names.Name(doomed, "doomed");
    names.Name(c1, "C1");
    names.Name(c2, "C2");
    names.Name(g, "G");
    Create(*doomed, "own").Get().AddComponent(Components::Sprite);

    doomed->DestroyNow(game);
    // Each space tells the systems about its sweep as it goes.
    EXPECT_EQ(names.Of(recorder.spaces), (std::vector<std::string>{"G", "C2", "C1", "doomed"}));
    EXPECT_EQ(Children(root()), (std::vector<Space*>{newer, older}));

    // Unlinking the head and the tail of the list.
    newer->DestroyNow(game);
    EXPECT_EQ(Children(root()), (std::vector<Space*>{older}));
    // The new space goes in front of older and makes it the tail. Without it older would be the
    // sole child, and removing it would again be a head removal.
    Space* head = root().CreateChildSpace();
    older->DestroyNow(game);
    EXPECT_EQ(Children(root()), (std::vector<Space*>{head}));
}

// The root outlives its own destruction: children, objects and components go, while its priority
// and its pending load request stay as they were set.
TEST_F(SpaceTest, DestroyingTheRootEmptiesItAndKeepsIt)
{
    BuildTree();
    GameObjectHandle object = Create(root());
    object.Get().AddComponent(Components::Collider);
    root().priority = 4;
    root().loadRequested = true;

    LogCapture log;
    root().DestroyNow(game);
    EXPECT_EQ(log.Count("Space", Debug::Level::Debug, "Deleting top space"), 1u);
    EXPECT_EQ(root().firstChild, nullptr);
    EXPECT_EQ(root().GetObjectFactory().Count(), 0u);
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
        EXPECT_EQ(root().GetComponentFactory(type).Count(), 0u) << type;
    EXPECT_FALSE(object.IsValid());
    EXPECT_EQ(root().priority, 4);
    EXPECT_TRUE(root().loadRequested);
    EXPECT_EQ(ObjectTests::Complaints(log), 0u);
}

TEST_F(SpaceTest, InvalidStoreTypeIsFatal)
{
    EXPECT_FATAL(root().GetComponentFactory(9), "Tried to get nonexisting component factory of type 9");
    EXPECT_FATAL(root().GetComponentFactory(-1), "Tried to get nonexisting component factory of type -1");
}

TEST_F(SpaceTest, ComponentRemovedFromALivingObjectGoesAtTheEndOfTheFrame)
{
    GameObjectHandle object = Create(root());
    Handle sprite = object.Get().AddComponent(Components::Sprite);
    object.Get().RemoveComponent(Components::Sprite);
    // Drops what was recorded during setup, so the list checked below holds the announcements of
    // this one sweep.
    recorder.spaces.clear();

    EXPECT_EQ(Sweep(root()), 1);
    EXPECT_EQ(recorder.spaces, (std::vector<Space*>{&root()}));
    auto& sprites = root().GetStore<Components::Graphics::SpriteComponent>();
    EXPECT_EQ(sprites.Count(), 0u);
    // The old handle must miss even though its slot is about to be used again; the raised
    // generation is what tells the two sprites apart.
    EXPECT_EQ(sprites.Get(sprite), nullptr);
    EXPECT_TRUE(object.IsValid());
    // The slot comes back with a raised generation.
    EXPECT_EQ(object.Get().AddComponent(Components::Sprite), Handle(sprite.slot, sprite.generation + 1));
}

// Nothing was marked for deletion, so the total is 0, yet each of the five spaces still announces
// its sweep, in post-order.
TEST_F(SpaceTest, SweepOfTheTreeRunsChildrenBeforeParents)
{
    BuildTree();
    int32_t deleted = root().DeleteDestroyedObjectsRecursive(game);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(names.Of(recorder.spaces), (std::vector<std::string>{"B1", "B", "A1", "A", "root"}));
}

TEST_F(SpaceTest, DestroyMarkedSpacesFindsMarksAtAnyDepth)
{
    BuildTree();
    // Left unmarked on purpose: it has to go along with its marked parent A1. The other mark, on
    // B, sits directly under the root, so two depths are covered.
    Space* a2 = a1->CreateChildSpace();
    a1->destroyRequested = true;
    b->destroyRequested = true;
    root().DestroyMarkedSpaces(game);
    EXPECT_EQ(Children(root()), (std::vector<Space*>{a}));
    EXPECT_EQ(a->firstChild, nullptr);
    (void)a2;
}

TEST_F(SpaceTest, ReferencesIntoADestroyedSpaceNeverResolve)
{
    Space* child = root().CreateChildSpace();
    GameObjectHandle kept = Create(*child);
    uint64_t oldId = child->GetId();
    EXPECT_TRUE(kept.IsValid());
    child->DestroyNow(game);
    EXPECT_FALSE(kept.IsValid());
    // The stored address is checked together with the stored id, since an address alone can belong
    // to a later space.
    EXPECT_FALSE(Space::IsAlive(kept.space, kept.spaceId));

    // Allocate spaces until one lands at the old address (usual with a freed block of that size);
    // its first object even carries the same handle.
    std::vector<Space*> fresh;
    Space* reused = nullptr;
    for (int i = 0; i < 64 && reused == nullptr; ++i)
    {
        // The spaces stay alive under root, so each round takes a different block and the search
        // moves through the allocator's free memory. Reuse isn't guaranteed, hence the cap of 64
        // and the null checks on reused.
        Space* space = root().CreateChildSpace();
        EXPECT_NE(space->GetId(), oldId);
        fresh.push_back(space);
        if (space == kept.space)
            reused = space;
    }
    if (reused != nullptr)
    {
        GameObjectHandle impostor = Create(*reused);
        // The first object of a new store gets the same handle as the first object of the old one.
        // With address and handle both equal, the space id is the remaining difference.
        EXPECT_EQ(impostor.handle, kept.handle);
        EXPECT_TRUE(impostor.IsValid());
    }
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FATAL(kept.Get(), "GameObjectHandle has no space!");
    if (reused != nullptr)
    {
        // The factory must compare ids too: kept points at this very address and its handle names
        // a living object here.
        EXPECT_FATAL(reused->GetObjectFactory().Get(kept),
                     "Tried to index a game object with the wrong space");
    }
}

TEST_F(SpaceTest, IdentitiesAreNeverReused)
{
    std::set<uint64_t> ids = {root().GetId()};
    for (int i = 0; i < 20; ++i)
    {
        Space* child = root().CreateChildSpace();
        // insert reports false for a value already in the set. Destroying the child at once
        // invites the allocator to return the same address, so an id derived from the address
        // would be likely to repeat.
        EXPECT_TRUE(ids.insert(child->GetId()).second);
        child->DestroyNow(game);
    }
}

TEST_F(SpaceTest, FreeingASpaceWithObjectsInsideTouchesNoFreedStore)
{
    LogCapture log;
    {
        // The inner scope destroys the space while the log is still capturing. Both objects still
        // have their Transform at that point, which gives the two reports expected below.
        Space space;
        GameObjectHandle parent = space.GetObjectFactory().Create();
        GameObjectHandle child = space.GetObjectFactory().Create();
        Link(parent, child);
    }
    // Only the per-component reports; the children test needs stores that are already gone.
    EXPECT_EQ(
        log.Count("GameObject", Debug::Level::Error, "GameObject component Transform wasn't cleaned up!"),
        2u);
    EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "GameObject's children were not cleaned up"), 0u);
}

// Far deeper than the native stack would allow a walk that recursed per level.
TEST_F(SpaceTest, DeepSpaceTreesAreWalkedFlat)
{
    constexpr size_t kDepth = 100000;
    std::vector<Space*> chain{&root()};
    for (size_t i = 0; i < kDepth; ++i)
        chain.push_back(chain.back()->CreateChildSpace());
    // Added after the chain's own child of that space, so it becomes the head of the list and,
    // being a leaf, comes first in post-order, ahead of the deepest space.
    Space* sibling = chain[kDepth / 2]->CreateChildSpace();
    Space* deepest = chain.back();

    std::vector<Space*> order = root().GetSpacesByPriority();
    // The chain holds the root plus kDepth spaces, and the sibling makes kDepth + 2.
    ASSERT_EQ(order.size(), kDepth + 2);
    EXPECT_EQ(order.front(), sibling);
    EXPECT_EQ(order[1], deepest);
    EXPECT_EQ(order.back(), &root());

    EXPECT_FALSE(root().IsLoadPending());
    deepest->loadRequested = true;
    EXPECT_TRUE(root().IsLoadPending());
    {
        LogCapture log;
        // A failed load is logged once and still clears the request; otherwise the same level
        // would be tried again at the next call.
        root().LoadPendingLevels(game);
        EXPECT_EQ(log.Count("Space", Debug::Level::Error, "Failed to load level: "), 1u);
    }
    EXPECT_FALSE(root().IsLoadPending());
    root().RequestReloadRecursive();
    EXPECT_TRUE(deepest->loadRequested && sibling->loadRequested && root().loadRequested);
    // Withdraws the reload requests just made. The sibling isn't part of chain and needs its own
    // reset.
    for (Space* space : chain)
        space->loadRequested = false;
    sibling->loadRequested = false;

    recorder.spaces.clear();
    root().DeleteDestroyedObjectsRecursive(game);
    ASSERT_EQ(recorder.spaces.size(), kDepth + 2);
    EXPECT_EQ(recorder.spaces.front(), sibling);
    EXPECT_EQ(recorder.spaces.back(), &root());
    root().DebugDrawTransforms(game);

    // The lower half goes at the destruction pass, the deepest space first.
    chain[kDepth / 2 + 1]->destroyRequested = true;
    recorder.spaces.clear();
    root().DestroyMarkedSpaces(game);
    // Indices kDepth / 2 + 1 to kDepth are destroyed: 50001 to 100000, which is 50000 spaces.
    ASSERT_EQ(recorder.spaces.size(), kDepth / 2);
    EXPECT_EQ(recorder.spaces.front(), deepest);
    EXPECT_EQ(chain[kDepth / 2]->firstChild.get(), sibling);

    root().DestroyNow(game);
    EXPECT_EQ(root().firstChild, nullptr);
}

// The child and sibling links are smart pointers, so letting their destructors cascade would nest
// a call per level and per sibling. Both directions are made long enough to exhaust the stack that
// way.
TEST(SpaceFreeing, DeepAndWideTreesAreFreedFlat)
{
    auto top = std::make_unique<Space>();
    Space* space = top.get();
    for (int i = 0; i < 100000; ++i)
    {
        // The first child stays a leaf and the second carries the chain on, so each level also has
        // a sibling to free.
        space->CreateChildSpace();
        space = space->CreateChildSpace();
    }
    for (int i = 0; i < 100000; ++i)
        top->CreateChildSpace();
    // Returning from this line is the whole check; a recursive release would crash here.
    top.reset();
    SUCCEED();
}
