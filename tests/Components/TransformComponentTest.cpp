// Transform placement through the parent chain, the child lists and orphaned children.
#include "Components/TransformComponent.h"
#include "Objects/ObjectFixture.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Components::TransformComponent;
using ObjectTests::Complaints;

// Slack for results that pass through sine, cosine and float sums. Values that are only stored and
// read back are compared exactly instead.
constexpr float kTolerance = 1e-5f;
// Rounded to a float, this is not exactly a quarter turn, so its cosine is tiny but not zero, and
// results built on it need the tolerance.
const float kHalfPi = static_cast<float>(M_PI / 2.0);

// Gives the tests short ways to build Transforms in a space and look them up by handle. The
// lookups go through the root space's store, so they suit only handles made there.
class Transforms : public ObjectTests::ObjectFixture
{
protected:
    // A new object with a Transform; its Transform handle.
    Handle Make(Space& space, const char* name = "")
    {
        return Create(space, name).Get().AddComponent(Components::Transform);
    }
    // Dereferences the store's answer without a check, so the handle must name a Transform that
    // has not been swept. Tests about swept ones ask the store directly.
    TransformComponent& T(Handle handle) { return *root().GetStore<TransformComponent>().Get(handle); }
    // Follows firstChild and then each nextSibling, so the result shows the list order as stored.
    // Each link has to lead to a Transform that still exists, and a loop in the list would keep
    // this from returning.
    std::vector<Handle> Children(Handle parent)
    {
        std::vector<Handle> list;
        for (Handle h = T(parent).firstChild; !h.IsNull(); h = T(h).nextSibling)
            list.push_back(h);
        return list;
    }
    // A chain from the top down, each level with its local placement; the handles, top first.
    struct Level
    {
        // The rotation is in radians, and the one scale is used for both axes.
        float x, y, rotation, scale;
    };
    std::vector<Handle> Chain(const std::vector<Level>& levels)
    {
        std::vector<Handle> handles;
        for (const Level& level : levels)
        {
            Handle h = Make(root());
            T(h).position[0] = level.x;
            T(h).position[1] = level.y;
            T(h).rotation = level.rotation;
            T(h).scale[0] = T(h).scale[1] = level.scale;
            // The first level stays at the top. The others are linked with keepLocal true, because
            // false would rewrite the local values just written so as to hold the world placement.
            if (!handles.empty())
                T(h).SetParent(handles.back(), true);
            handles.push_back(h);
        }
        return handles;
    }
};
} // namespace

TEST_F(Transforms, NewTransformIsAtTheTopWithDefaults)
{
    TransformComponent& t = T(Make(root()));
    EXPECT_EQ(t.position[0], 0.0f);
    EXPECT_EQ(t.position[1], 0.0f);
    EXPECT_EQ(t.scale[0], 1.0f);
    EXPECT_EQ(t.scale[1], 1.0f);
    EXPECT_EQ(t.Z, 0);
    EXPECT_EQ(t.rotation, 0.0f);
    EXPECT_TRUE(t.parent.IsNull() && t.firstChild.IsNull() && t.nextSibling.IsNull());
    t.position[0] = 3.0f;
    t.position[1] = -2.0f;
    float x = 0.0f, y = 0.0f;
    // Without a parent the local position is returned as it is, so the comparison can be exact.
    t.GetWorldPosition(x, y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, -2.0f);
}

TEST_F(Transforms, WorldPlacementThroughTheChain)
{
    // A chain from the top down and the world placement expected of its last level.
    struct Case
    {
        const char* name;
        std::vector<Level> chain;
        float worldX, worldY, worldRotation;
    };
    // Three levels turned by 0.1, 0.2, 0.3: the bottom's local (1, 0) turns by 0.3 overall above it.
    const float x3 = 1.0f + std::cos(0.1f) * 1.0f + std::cos(0.3f) * 1.0f;
    // The bottom's own turn of 0.3 counts towards its world rotation, 0.6, but not its position.
    // That comes to about (2.9503, 0.3954).
    const float y3 = 0.0f + std::sin(0.1f) * 1.0f + std::sin(0.3f) * 1.0f;
    // For the turned parent, the local (1, 0) turns to (0, 1), and adding (10, 0) gives (10, 1).
    // The parent's scale of 5 is ignored, so (2, 3) + (1, 1) is (3, 4), not (7, 8). Under the
    // turned grandparent, (2, 0) and (1, 0) become (0, 2) and (0, 1), which add up to (0, 3).
    const Case cases[] = {
        {"turned parent", {{10, 0, kHalfPi, 1}, {1, 0, 0, 1}}, 10.0f, 1.0f, kHalfPi},
        {"three turns add up", {{1, 0, 0.1f, 1}, {1, 0, 0.2f, 1}, {1, 0, 0.3f, 1}}, x3, y3, 0.6f},
        {"scale is not inherited", {{2, 3, 0, 5}, {1, 1, 0, 1}}, 3.0f, 4.0f, 0.0f},
        {"a turned grandparent moves the whole subtree",
         {{0, 0, kHalfPi, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}},
         0.0f,
         3.0f,
         kHalfPi},
    };
    for (const Case& c : cases)
    {
        std::vector<Handle> chain = Chain(c.chain);
        float x = 0.0f, y = 0.0f;
        T(chain.back()).GetWorldPosition(x, y);
        EXPECT_NEAR(x, c.worldX, kTolerance) << c.name;
        EXPECT_NEAR(y, c.worldY, kTolerance) << c.name;
        EXPECT_NEAR(T(chain.back()).GetWorldRotation(), c.worldRotation, kTolerance) << c.name;
    }
}

// The world values are the recursive definition's to the bit: the parent's world position plus the
// local position turned by the parent's world rotation, the rotations summed from the top.
TEST_F(Transforms, WorldPlacementIsTheRecursiveDefinitionBitForBit)
{
    // Twelve levels with uneven positions and turns, so that a different grouping of the float
    // operations is likely to show up in the last bits.
    std::vector<Level> levels;
    for (int i = 0; i < 12; ++i)
        levels.push_back({0.37f * static_cast<float>(i) - 1.9f, 2.3f - 0.71f * static_cast<float>(i),
                          0.9f - 0.43f * static_cast<float>(i), 1.0f});
    std::vector<Handle> chain = Chain(levels);
    struct Placement
    {
        float x, y, rotation;
    };
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse.
    auto reference = [&](auto& self, size_t depth) -> Placement
    {
        const Level& level = levels[depth];
        if (depth == 0)
            return {level.x, level.y, level.rotation};
        Placement up = self(self, depth - 1);
        // The grouping matters, because float sums depend on it. The local offset is turned first
        // and only then added to the parent's position, and each rotation is added to the sum of
        // those above it.
        float c = std::cos(up.rotation), s = std::sin(up.rotation);
        float lx = level.x * c - level.y * s;
        float ly = level.x * s + level.y * c;
        return {up.x + lx, up.y + ly, level.rotation + up.rotation};
    };
    // Checks each level, not just the bottom, so a failure shows the depth at which the results
    // first part.
    for (size_t depth = 0; depth < levels.size(); ++depth)
    {
        Placement expected = reference(reference, depth);
        float x = 0.0f, y = 0.0f;
        T(chain[depth]).GetWorldPosition(x, y);
        EXPECT_EQ(x, expected.x) << depth;
        EXPECT_EQ(y, expected.y) << depth;
        EXPECT_EQ(T(chain[depth]).GetWorldRotation(), expected.rotation) << depth;
    }
}

TEST_F(Transforms, WorldSettersRoundTripAtEveryDepth)
{
    const std::vector<Level> levels = {{4, -1, 0.7f, 2}, {1, 2, -1.3f, 1}, {-3, 0.5f, 2.9f, 3}};
    // Depth 1 is a Transform without a parent, where world and local values are the same. At depth
    // 3 the levels above turn by 0.7 - 1.3 = -0.6, so a world rotation of 1.25 needs a local one
    // of 1.85.
    for (size_t depth = 1; depth <= levels.size(); ++depth)
    {
        std::vector<Handle> chain = Chain(std::vector<Level>(levels.begin(), levels.begin() + depth));
        TransformComponent& bottom = T(chain.back());
        // Both setters run before either value is read back, so the test also shows that setting
        // the rotation leaves the world position in place.
        bottom.SetWorldPosition(7.5f, -2.25f);
        bottom.SetWorldRotation(1.25f);
        float x = 0.0f, y = 0.0f;
        bottom.GetWorldPosition(x, y);
        EXPECT_NEAR(x, 7.5f, kTolerance) << depth;
        EXPECT_NEAR(y, -2.25f, kTolerance) << depth;
        EXPECT_NEAR(bottom.GetWorldRotation(), 1.25f, kTolerance) << depth;
    }
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalPlacement)
{
    // Each mode gets a new parent and child, so nothing carries over from the first round.
    for (bool keepLocal : {false, true})
    {
        Handle parent = Make(root());
        T(parent).position[0] = 5.0f;
        T(parent).position[1] = 1.0f;
        T(parent).rotation = 0.8f;
        Handle child = Make(root());
        T(child).position[0] = 2.0f;
        T(child).position[1] = 3.0f;
        T(child).rotation = 0.25f;

        T(child).SetParent(parent, keepLocal);
        EXPECT_EQ(T(child).parent, parent);
        EXPECT_EQ(Children(parent), std::vector<Handle>{child});
        float x = 0.0f, y = 0.0f;
        T(child).GetWorldPosition(x, y);
        // With the local values kept, the world rotation becomes 0.25 + 0.8 = 1.05. Otherwise the
        // world rotation stays 0.25, which takes a local one of 0.25 - 0.8 = -0.55.
        if (keepLocal)
        {
            EXPECT_EQ(T(child).position[0], 2.0f);
            EXPECT_EQ(T(child).position[1], 3.0f);
            EXPECT_EQ(T(child).rotation, 0.25f);
            EXPECT_NEAR(T(child).GetWorldRotation(), 1.05f, kTolerance);
        }
        else
        {
            EXPECT_NEAR(x, 2.0f, kTolerance);
            EXPECT_NEAR(y, 3.0f, kTolerance);
            EXPECT_NEAR(T(child).GetWorldRotation(), 0.25f, kTolerance);
        }

        // Back to the top with the null handle, as ClearParent: keepLocal false keeps the world values.
        float beforeX = 0.0f, beforeY = 0.0f;
        // Measured again here because parenting with keepLocal true has moved the child in the
        // world.
        T(child).GetWorldPosition(beforeX, beforeY);
        float beforeRotation = T(child).GetWorldRotation();
        T(child).SetParent(Handle(), false);
        EXPECT_TRUE(T(child).parent.IsNull());
        EXPECT_TRUE(T(parent).firstChild.IsNull());
        // At the top the local values are the world values, so they can be read straight from the
        // fields.
        EXPECT_NEAR(T(child).position[0], beforeX, kTolerance);
        EXPECT_NEAR(T(child).position[1], beforeY, kTolerance);
        EXPECT_NEAR(T(child).rotation, beforeRotation, kTolerance);
    }
}

TEST_F(Transforms, ChildListsRunFromTheNewestAndUnlinkInPlace)
{
    TestSupport::LogCapture log;
    Handle parent = Make(root());
    Handle first = Make(root()), second = Make(root()), third = Make(root());
    for (Handle child : {first, second, third})
        T(child).SetParent(parent, true);
    // A new child goes in at the head, so the list runs against the order of parenting.
    EXPECT_EQ(Children(parent), (std::vector<Handle>{third, second, first}));

    // The second child sits in the middle, so removing it has to join the third to the first. Its
    // own nextSibling must be cleared too, or it would still point into a list it has left.
    T(second).ClearParent(true);
    EXPECT_EQ(Children(parent), (std::vector<Handle>{third, first}));
    EXPECT_TRUE(T(second).nextSibling.IsNull());

    // Re-parenting under the present parent moves the child to the head.
    T(first).SetParent(parent, true);
    EXPECT_EQ(Children(parent), (std::vector<Handle>{first, third}));

    // A Transform at the top without siblings: nothing changes, nothing is logged.
    T(second).ClearParent(false);
    EXPECT_EQ(Complaints(log), 0u);
}

TEST_F(Transforms, IsDescendant)
{
    // The placements are all zero because only the links matter here.
    std::vector<Handle> chain = Chain({{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
    Handle other = Make(root());
    // Asks whether h lies at or below the level with index "of". A Transform counts as its own
    // descendant, the answer reaches down through more than one level, and a null or unrelated
    // handle gives false.
    struct Case
    {
        size_t of;
        Handle h;
        bool expected;
    } cases[] = {
        {0, chain[0], true},  {0, chain[1], true}, {0, chain[2], true},  {2, chain[0], false},
        {1, chain[0], false}, {0, other, false},   {0, Handle(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T(chain[c.of]).IsDescendant(c.h), c.expected) << c.of;
}

TEST_F(Transforms, ParentToADescendantIsFatal)
{
    std::vector<Handle> chain = Chain({{0, 0, 0, 1}, {0, 0, 0, 1}});
    // Such a link would close the chain into a loop, and a walk up to the top would not end. The
    // same check covers a Transform made its own parent.
    EXPECT_FATAL(T(chain[0]).SetParent(chain[1], true),
                 "Tried to set a transform component's parent to a descendant");
    EXPECT_FATAL(T(chain[0]).SetParent(chain[0], true),
                 "Tried to set a transform component's parent to a descendant");
}

TEST_F(Transforms, RemovedTransformLeavesItsParentAtOnceAndItsChildrenLater)
{
    std::vector<Handle> chain = Chain({{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}});
    GameObjectHandle middle = T(chain[1]).owner;
    // Removal only marks the Transform until the sweep, so its handle can still be looked up
    // below.
    middle.Get().RemoveComponent(Components::Transform);
    EXPECT_TRUE(T(chain[0]).firstChild.IsNull()) << "out of its parent's list at once";
    EXPECT_EQ(T(chain[2]).parent, chain[1]) << "its child still names it until the sweep";
    float x = 0.0f, y = 0.0f;
    // The sum is now 2 + 3 = 5, not 6: the marked Transform still places its child, but it has
    // left its own parent, whose 1 no longer counts.
    T(chain[2]).GetWorldPosition(x, y);
    EXPECT_FLOAT_EQ(x, 5.0f) << "a marked Transform still answers";
}

// A script can remove the Transform of an object whose children live on. Once it is swept, the
// children treat the parent as none instead of ending the program.
TEST_F(Transforms, OrphanedChildrenBehaveAsTransformsAtTheTop)
{
    TestSupport::LogCapture log;
    std::vector<Handle> chain = Chain({{1, 0, 0.5f, 1}, {2, 0, 0.25f, 1}, {3, 0, 0.125f, 1}});
    Handle sibling = Make(root());
    T(sibling).position[0] = 9.0f;
    // The sibling goes in ahead of the orphan, so its nextSibling names the orphan when their
    // parent is swept.
    T(sibling).SetParent(chain[1], true);
    T(chain[1]).owner.Get().RemoveComponent(Components::Transform);
    Sweep(root());
    // The rest of the test makes sense only if the parent is really gone from the store, so a
    // failure here ends it.
    ASSERT_EQ(root().GetStore<TransformComponent>().Get(chain[1]), nullptr);

    Handle orphan = chain[2];
    float x = 0.0f, y = 0.0f;
    T(orphan).GetWorldPosition(x, y);
    // Exact, because the orphan's local values are returned without passing through a parent.
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(T(orphan).GetWorldRotation(), 0.125f);
    EXPECT_EQ(T(orphan).FindParent(), nullptr);
    EXPECT_FALSE(T(orphan).IsDescendant(chain[0]));
    EXPECT_FALSE(T(chain[0]).IsDescendant(orphan)) << "the chain above the orphan ends at the gap";

    T(orphan).SetWorldPosition(4.0f, 5.0f);
    T(orphan).SetWorldRotation(0.75f);
    EXPECT_EQ(T(orphan).position[0], 4.0f);
    EXPECT_EQ(T(orphan).rotation, 0.75f);

    // Clearing drops both stale links; the orphan can then join another parent.
    T(orphan).ClearParent(false);
    EXPECT_TRUE(T(orphan).parent.IsNull());
    EXPECT_TRUE(T(orphan).nextSibling.IsNull());
    // Unlike the orphan, the sibling still holds its stale parent and moves straight to a new one.
    // The new parent stands at (1, 0) turned by 0.5, but keepLocal false holds the world position
    // at (9, 0).
    T(sibling).SetParent(chain[0], false);
    EXPECT_EQ(T(sibling).parent, chain[0]);
    EXPECT_TRUE(T(sibling).nextSibling.IsNull());
    T(sibling).GetWorldPosition(x, y);
    EXPECT_NEAR(x, 9.0f, kTolerance);
    EXPECT_NEAR(y, 0.0f, kTolerance);
    EXPECT_EQ(Complaints(log), 0u);

    // Destroying the orphan's object and sweeping goes without fatal errors or messages.
    T(orphan).owner.Get().Destroy();
    // The sibling has a living parent by now, so destroying it tests unlinking from a real list,
    // while the orphan has none.
    T(sibling).owner.Get().Destroy();
    Sweep(root());
    EXPECT_EQ(Complaints(log), 0u);
}

TEST_F(Transforms, RemovedTransformIsNeverLinkedIn)
{
    Handle parent = Make(root());
    Handle living = Make(root());
    // A living child is linked first, so the checks can show that the list is neither extended nor
    // broken.
    T(living).SetParent(parent, true);
    Handle removed = Make(root());
    T(removed).owner.Get().RemoveComponent(Components::Transform);
    // The call is ignored for a Transform marked as removed. Linked in, it would leave the
    // parent's list pointing at nothing after the sweep, and Children would then dereference a
    // null result.
    T(removed).SetParent(parent, true);
    EXPECT_TRUE(T(removed).parent.IsNull());
    EXPECT_EQ(Children(parent), std::vector<Handle>{living});
    Sweep(root());
    EXPECT_EQ(Children(parent), std::vector<Handle>{living});
}
