/*
 * Checks how the component stores add, mark and delete records, and how components come to share
 * their owner's Transform. Removing a component detaches it from its object at once but only marks
 * the record, whose handle keeps resolving until DeleteDestroyed runs. Component types that need a
 * Transform add one when the object has none, and keep its handle in their own record. Each store
 * numbers its own slots, so a handle has meaning only together with its store.
 */
#include "Components/ComponentFactory.h"

#include "Objects/ObjectFixture.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

using TestSupport::LogCapture;

using ComponentFactoryTest = ObjectTests::ObjectFixture;

namespace
{
// The owner's Transform as the component keeps it.
template <class T> Handle KeptTransform(Space& space, Handle component)
{
    // The lookup isn't checked for null, so the handle must belong to a live T in this space. Each
    // T gives a plain function with the same signature, which lets the table of cases below hold
    // them as pointers.
    return space.GetStore<T>().Get(component)->transform;
}
} // namespace

TEST_F(ComponentFactoryTest, DestroyingThroughAHandleThatDoesNotResolveOnlyWarns)
{
    GameObject& object = Create(root()).Get();
    object.AddComponent(Components::Square);
    Components::IComponentFactory& store = root().GetComponentFactory(Components::Square);
    // Three kinds of miss: the null handle, the occupied slot 0 with a second number that doesn't
    // match, and a slot that was never filled. The live square is Handle(0, 1), so the second one
    // shows that the slot alone is not enough.
    for (Handle miss : {Handle(), Handle(0, 2), Handle(5, 1)})
    {
        LogCapture log;
        store.Destroy(miss);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count("Component Factory", Debug::Level::Warning, "Tried to destroy a NULL component"),
                  1u);
    }
    // The failed calls must neither delete the square nor mark it for the next sweep.
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_FALSE(root()
                     .GetStore<Components::Graphics::SquareComponent>()
                     .Get(object.GetComponent(Components::Square))
                     ->destroyed);
}

TEST_F(ComponentFactoryTest, MarkedComponentAnswersUntilTheSweep)
{
    GameObject& object = Create(root()).Get();
    Handle audio = object.AddComponent(Components::Audio);
    object.RemoveComponent(Components::Audio);
    // The object has already let go of the component, while the store below still resolves the
    // handle and counts the record.
    EXPECT_FALSE(object.HasComponent(Components::Audio));

    auto& store = root().GetStore<Components::AudioComponent>();
    ASSERT_NE(store.Get(audio), nullptr);
    EXPECT_TRUE(store.Get(audio)->destroyed);
    EXPECT_EQ(store.Count(), 1u);

    // Returns how many records it deleted. From here on the old handle resolves to null.
    EXPECT_EQ(store.DeleteDestroyed(), 1u);
    EXPECT_EQ(store.Get(audio), nullptr);
    EXPECT_EQ(store.Count(), 0u);
}

TEST_F(ComponentFactoryTest, DestroyedTransformLeavesItsParentAtOnceButKeepsItsChildren)
{
    GameObjectHandle top = Create(root(), "Top");
    GameObjectHandle first = Create(root(), "First");
    GameObjectHandle middle = Create(root(), "Middle");
    GameObjectHandle last = Create(root(), "Last");
    GameObjectHandle grandchild = Create(root(), "Grandchild");
    // Link puts the new child at the front, so the list runs in the reverse of the linking order.
    Link(top, first);
    Link(top, middle);
    Link(top, last); // child list: Last, Middle, First
    Link(middle, grandchild);

    auto& transforms = root().GetStore<Components::TransformComponent>();
    // Fetched before the removal, because afterwards the object no longer leads to this Transform.
    Handle middleTransform = middle.Get().GetTransform();
    middle.Get().RemoveComponent(Components::Transform);

    Components::TransformComponent* lastTransform = transforms.Get(last.Get().GetTransform());
    // The list Last, Middle, First closes to Last, First straight away, without waiting for the
    // sweep. Otherwise a walk over the children would still meet the marked Transform.
    EXPECT_EQ(transforms.Get(top.Get().GetTransform())->firstChild, last.Get().GetTransform());
    EXPECT_EQ(lastTransform->nextSibling, first.Get().GetTransform());
    EXPECT_TRUE(transforms.Get(middleTransform)->parent.IsNull());
    EXPECT_TRUE(transforms.Get(middleTransform)->nextSibling.IsNull());
    EXPECT_TRUE(transforms.Get(middleTransform)->destroyed);
    // The child side is left alone: the grandchild still names the marked Transform as its parent,
    // and that handle resolves until the sweep.
    EXPECT_EQ(transforms.Get(grandchild.Get().GetTransform())->parent, middleTransform);
}

TEST_F(ComponentFactoryTest, TransformIsAddedByTheTypesThatKeepOne)
{
    struct Case
    {
        Components::ComponentType type;
        bool addsTransform;
        const char* category;
        const char* warning;
        Handle (*kept)(Space&, Handle); // the Transform the component keeps, for the types that keep one
    };
    using namespace Components::Graphics;
    // Particle and Collider warn when they have to add the Transform, the others do it silently.
    // Script keeps none, so its last entry is null and must not be called.
    const Case cases[] = {
        {Components::RigidBody, true, nullptr, nullptr, KeptTransform<Components::RigidBodyComponent>},
        {Components::Square, true, nullptr, nullptr, KeptTransform<SquareComponent>},
        {Components::Sprite, true, nullptr, nullptr, KeptTransform<SpriteComponent>},
        {Components::TextSprite, true, nullptr, nullptr, KeptTransform<TextSpriteComponent>},
        {Components::Particle, true, "Components", "Transform not in this object: Bare",
         KeptTransform<ParticleComponent>},
        {Components::Audio, true, nullptr, nullptr, KeptTransform<Components::AudioComponent>},
        {Components::Collider, true, "Physics", "Collider component does not have a transform",
         KeptTransform<Components::ColliderComponent>},
        {Components::Script, false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Components::ComponentTypeName(c.type));
        GameObjectHandle handle = Create(root(), "Bare");
        LogCapture log;
        Handle added = handle.Get().AddComponent(c.type);
        GameObject& object = handle.Get();
        // The handle returned by AddComponent must be the one the object stores for that type.
        EXPECT_EQ(object.GetComponent(c.type), added);
        EXPECT_EQ(object.HasComponent(Components::Transform), c.addsTransform);
        if (c.addsTransform)
        {
            // A new Transform at the origin, the one the component keeps.
            auto* transform = root().GetStore<Components::TransformComponent>().Get(object.GetTransform());
            ASSERT_NE(transform, nullptr);
            EXPECT_EQ(transform->position[0], 0.0f);
            EXPECT_EQ(transform->position[1], 0.0f);
            // Compares the component's own copy with the object's Transform. The null pointer of
            // Script is never reached, because its addsTransform is false.
            EXPECT_EQ(c.kept(root(), added), object.GetTransform());
        }
        if (c.warning != nullptr)
        {
            EXPECT_EQ(log.Count(c.category, Debug::Level::Warning, c.warning), 1u);
        }
        // Counts all lines, so an extra message of another category or level fails as well.
        EXPECT_EQ(log.Lines().size(), c.warning != nullptr ? 1u : 0u);

        // With a Transform present, none is added and nothing is logged.
        GameObjectHandle placed = Create(root(), "Placed");
        // The second object gets its Transform first, so adding the component must reuse it: same
        // handle, same number of Transforms in the store.
        Handle transform = placed.Get().AddComponent(Components::Transform);
        uint32_t transforms = root().GetComponentFactory(Components::Transform).Count();
        // The capture may already hold the warning from the bare object, so the check compares
        // with this count and not with zero.
        size_t before = log.Lines().size();
        placed.Get().AddComponent(c.type);
        EXPECT_EQ(placed.Get().GetTransform(), transform);
        EXPECT_EQ(root().GetComponentFactory(Components::Transform).Count(), transforms);
        EXPECT_EQ(log.Lines().size(), before);
    }
}

TEST_F(ComponentFactoryTest, SpriteKeepsTheTransformAddedForIt)
{
    GameObjectHandle handle = Create(root());
    Handle sprite = handle.Get().AddComponent(Components::Sprite);
    GameObject& object = handle.Get();
    // The sprite and its Transform have equal handles here, each being the first in its own store.
    // Comparing the two can't tell them apart.
    EXPECT_EQ(object.GetTransform(), Handle(0, 1));
    EXPECT_EQ(sprite, Handle(0, 1)); // its own store's first slot
    EXPECT_EQ(root().GetStore<Components::Graphics::SpriteComponent>().Get(sprite)->transform,
              object.GetTransform());
    // Resolving the handle in the Transform store and checking its owner proves that it leads to
    // this object's Transform, which the equal numbers alone would not.
    EXPECT_EQ(root().GetStore<Components::TransformComponent>().Get(object.GetTransform())->owner, handle);
}
