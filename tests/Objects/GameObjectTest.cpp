/*
 * Checks game objects from C++ inside a real root space: default names, adding and removing
 * components, delayed destruction, moves and the destructor's own checks. Objects are reached by
 * handle; Destroy marks and queues them, and Sweep later frees them with their components. Log
 * messages are read from a LogCapture that has to exist before the call it watches, while
 * EXPECT_FATAL covers calls that cannot go on. Tests that write component slots or Lua references
 * by hand clear or restore them, except the one that wants the destructor's errors.
 */
#include "Objects/GameObject.h"

#include "Objects/ObjectFixture.h"
#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

using ObjectTests::ObjectFixture;
using TestSupport::LogCapture;

using GameObjectTest = ObjectFixture;

TEST_F(GameObjectTest, DefaultNamesCarryTheHandleAndFollowSlotReuse)
{
    GameObjectHandle first = Create(root());
    // The number is the handle as 64 bits, with the generation in the upper half and the slot in
    // the lower. Generation 1, slot 0 gives 1 * 4294967296 + 0, and slot 1 gives one more.
    EXPECT_EQ(first.Get().name, "Object 4294967296");
    EXPECT_EQ(Create(root()).Get().name, "Object 4294967297");

    first.Get().Destroy();
    // The slot becomes free for reuse in the sweep, not in Destroy, so without this call the next
    // object would get another slot.
    Sweep(root());
    // Slot 0 again, with generation 2.
    EXPECT_EQ(Create(root()).Get().name, "Object 8589934592");
}

TEST_F(GameObjectTest, NewObjectIsEmptyAndKnowsItself)
{
    // Goes to the factory directly instead of through the fixture's Create, so what is checked is
    // the state the factory itself leaves.
    GameObjectHandle handle = root().GetObjectFactory().Create();
    GameObject& object = handle.Get();
    EXPECT_EQ(object.self, handle);
    EXPECT_EQ(object.GetSpace(), &root());
    EXPECT_EQ(object.luaReference.Get(), 0);
    EXPECT_FALSE(object.destroyed);
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
        EXPECT_FALSE(object.HasComponent(type)) << type;
}

TEST_F(GameObjectTest, AddingAnExistingComponentWarnsAndReturnsIt)
{
    GameObject& object = Create(root(), "Player").Get();
    Handle sprite = object.AddComponent(Components::Sprite);
    // Capture starts after the first add, so the one warning belongs to the second. The store must
    // still hold a single Sprite, or the object would have lost track of one.
    LogCapture log;
    EXPECT_EQ(object.AddComponent(Components::Sprite), sprite);
    EXPECT_EQ(log.Count("GameObject", Debug::Level::Warning,
                        "Tried to add a existing component: Sprite to Player (4294967296)"),
              1u);
    EXPECT_EQ(root().GetComponentFactory(Components::Sprite).Count(), 1u);
}

TEST_F(GameObjectTest, RemovingAnAbsentComponentWarnsWithNameAndHandle)
{
    GameObject& object = Create(root(), "Player").Get();
    LogCapture log;
    object.RemoveComponent(Components::Audio);
    // Stops the test here if nothing was logged, because the checks below read the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].category, "GameObject");
    EXPECT_EQ(log.Lines()[0].level, Debug::Level::Warning);
    EXPECT_EQ(log.Lines()[0].message,
              "Tried to remove a non-existent component: Audio from Player (4294967296)");
}

TEST_F(GameObjectTest, InvalidTypesThatOnlyLogAnError)
{
    struct Case
    {
        int32_t type;
        bool remove;
        const char* message;
    };
    // 9 and -1 lie beyond the two ends of the valid range, so both bounds are tested for each
    // method.
    const Case cases[] = {
        {9, false, "Tried to check if a component has an invalid component type: 9"},
        {-1, false, "Tried to check if a component has an invalid component type: -1"},
        {9, true, "Tried to remove an invalid component type: 9"},
        {-1, true, "Tried to remove an invalid component type: -1"},
    };
    GameObject& object = Create(root()).Get();
    object.AddComponent(Components::Transform);
    for (const Case& c : cases)
    {
        LogCapture log;
        if (c.remove)
            object.RemoveComponent(c.type);
        else
            EXPECT_FALSE(object.HasComponent(c.type));
        ASSERT_EQ(log.Lines().size(), 1u) << c.message;
        EXPECT_EQ(log.Lines()[0].level, Debug::Level::Error);
        EXPECT_EQ(log.Lines()[0].category, "GameObject");
        EXPECT_EQ(log.Lines()[0].message, c.message);
    }
    // A refused removal must leave the components that the object does have untouched.
    EXPECT_TRUE(object.HasComponent(Components::Transform));
}

TEST_F(GameObjectTest, InvalidTypesThatAreFatal)
{
    GameObject& object = Create(root()).Get();
    // Unlike HasComponent, which can answer false for a bad type, GetComponent and AddComponent
    // treat it as fatal.
    EXPECT_FATAL(object.GetComponent(9), "Tried to get an invalid component type: 9");
    EXPECT_FATAL(object.GetComponent(-3), "Tried to get an invalid component type: -3");
    EXPECT_FATAL(object.AddComponent(9), "Tried to create an invalid component type: 9");
    EXPECT_FATAL(object.AddComponent(-1), "Tried to create an invalid component type: -1");
}

TEST_F(GameObjectTest, MissingSpaceIsFatal)
{
    // A GameObject built outside a factory belongs to no space. Even RemoveComponent with a valid
    // type fails, as it needs the space.
    GameObject loose;
    EXPECT_FATAL(loose.GetSpace(), "GameObject has no space!");
    EXPECT_FATAL(loose.RemoveComponent(Components::Transform), "GameObject has no space!");
    EXPECT_FATAL(GameObjectHandle().Get(), "GameObjectHandle has no space!");
}

TEST_F(GameObjectTest, DestroyingTwiceQueuesOnce)
{
    GameObject& object = Create(root()).Get();
    object.Destroy();
    // The second call must see that the object is already marked; a second entry would hand the
    // same object to the sweep twice.
    object.Destroy();
    EXPECT_EQ(root().GetObjectFactory().DestroyList().size(), 1u);
}

TEST_F(GameObjectTest, MarkedObjectResolvesUntilTheSweep)
{
    GameObjectHandle handle = Create(root());
    handle.Get().AddComponent(Components::Transform);
    handle.Get().Destroy();
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.Get().destroyed);

    Sweep(root());
    EXPECT_FALSE(handle.IsValid());
    // For a stale handle the factory's Get returns null, which callers can test, while the
    // handle's own Get is fatal.
    EXPECT_EQ(root().GetObjectFactory().Get(handle), nullptr);
    EXPECT_FATAL(handle.Get(), "Tried to access a NULL gameobject!");
}

TEST_F(GameObjectTest, SubtreeIsQueuedChildrenFirstAndSweptWithoutComplaints)
{
    GameObjectHandle parent = Create(root(), "Parent");
    GameObjectHandle p1 = Create(root(), "P1");
    GameObjectHandle p2 = Create(root(), "P2");
    GameObjectHandle d1 = Create(root(), "D1");
    GameObjectHandle d2 = Create(root(), "D2");
    // The child list runs from the child linked last: P1, then P2.
    Link(parent, p2);
    Link(parent, p1);
    Link(p1, d1);
    Link(p2, d2);
    Create(root(), "Bystander").Get().AddComponent(Components::Sprite);

    LogCapture log;
    parent.Get().Destroy();
    // Each child's subtree is queued before the child, and the parent comes last: D1 before P1,
    // then D2 before P2, then Parent.
    EXPECT_EQ(DestroyListNames(root()), (std::vector<std::string>{"D1", "P1", "D2", "P2", "Parent"}));

    EXPECT_EQ(Sweep(root()), 5 + 5); // five objects, five Transforms
    EXPECT_EQ(root().GetObjectFactory().Count(), 1u);
    EXPECT_EQ(root().GetObjectFactory().Objects()[0].name, "Bystander");
    // The Transform left over is the Bystander's, which came with its Sprite.
    EXPECT_EQ(root().GetComponentFactory(Components::Transform).Count(), 1u);
    EXPECT_EQ(ObjectTests::Complaints(log), 0u);
    for (const GameObjectHandle& gone : {parent, p1, p2, d1, d2})
        EXPECT_FALSE(gone.IsValid());
}

TEST_F(GameObjectTest, DestroyAllChildrenReportsBrokenLinks)
{
    GameObjectHandle parentHandle = Create(root(), "Parent");
    Link(parentHandle, Create(root(), "Child"));
    GameObject& parent = parentHandle.Get();
    auto& transforms = root().GetStore<Components::TransformComponent>();
    // Both handles are saved before the links are broken, since they are needed to repair them at
    // the end.
    Handle parentTransform = parent.GetTransform();
    Handle childTransform = transforms.Get(parentTransform)->firstChild;
    // No Transform was created at this slot, so the walk over the children meets a link that leads
    // nowhere.
    transforms.Get(parentTransform)->firstChild = Handle(99, 1);
    {
        LogCapture log;
        parent.DestroyAllChildren();
        EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "GameObject has NULL child"), 1u);
    }
    parent.components[Components::Transform] = Handle(42, 7);
    {
        LogCapture log;
        parent.DestroyAllChildren();
        EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "GameObject has NULL transform"), 1u);
    }
    // The real child was not reachable through either broken link, so nothing may have been
    // queued.
    EXPECT_TRUE(root().GetObjectFactory().DestroyList().empty());
    // The real links go back in so that later cleanup finds the hierarchy whole.
    parent.components[Components::Transform] = parentTransform;
    transforms.Get(parentTransform)->firstChild = childTransform;
}

TEST_F(GameObjectTest, MovesAndSwapsDoNotRunTheDestructorChecks)
{
    LogCapture log;
    // Growth of the object store and of the component stores moves every record many times.
    std::vector<GameObjectHandle> handles;
    for (int i = 0; i < 300; ++i)
    {
        GameObject& object = Create(root()).Get();
        object.AddComponent(Components::Sprite);
        object.luaReference.Reset();
        // Handles are kept rather than references, because the next Create may move the objects in
        // memory.
        handles.push_back(object.self);
    }
    // Deleting from the front makes every sweep move the last object into the hole.
    for (int i = 0; i < 300; i += 2)
        handles[i].Get().Destroy();
    // The even indexes 0 to 298 are destroyed, 150 of 300. Handles of the odd ones must still
    // resolve after their objects have moved.
    Sweep(root());
    EXPECT_EQ(root().GetObjectFactory().Count(), 150u);
    for (int i = 1; i < 300; i += 2)
        EXPECT_TRUE(handles[i].IsValid());
    EXPECT_EQ(ObjectTests::Complaints(log), 0u);

    GameObject a;
    a.name = "A";
    a.components[Components::Script] = Handle(1, 1);
    a.luaReference.Reset(5);
    GameObject b(std::move(a));
    // The move must empty its source; otherwise the destructor of `a` would report a component and
    // a Lua reference that now belong to `b`.
    EXPECT_TRUE(a.components[Components::Script].IsNull());
    EXPECT_EQ(a.luaReference.Get(), 0);
    EXPECT_EQ(b.name, "A");
    EXPECT_EQ(b.luaReference.Get(), 5);
    EXPECT_EQ(b.components[Components::Script], Handle(1, 1));
    // These values were made up and nothing else will release them, so they are cleared before the
    // destructor of `b` checks.
    b.components[Components::Script] = Handle();
    b.luaReference.Reset();
    EXPECT_EQ(ObjectTests::Complaints(log), 0u);
}

TEST_F(GameObjectTest, DestructorReportsWhatWasNotReleased)
{
    LogCapture log;
    {
        GameObject object;
        object.luaReference.Reset(3);
        object.components[Components::Audio] = Handle(0, 1);
        object.components[Components::Collider] = Handle(0, 1);
    }
    // The inner scope has ended, so the destructor has run. It reports the Lua reference once and
    // each component still held separately, three lines in all.
    EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "GameObject's lua handle wasn't cleaned up!"), 1u);
    EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "GameObject component Audio wasn't cleaned up!"),
              1u);
    EXPECT_EQ(
        log.Count("GameObject", Debug::Level::Error, "GameObject component Collider wasn't cleaned up!"), 1u);
    EXPECT_EQ(log.Lines().size(), 3u);
}
