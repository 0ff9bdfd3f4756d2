/*
 * Checks the event queue alone and then inside InputSystem: order, complete initialisation and who
 * deletes the path of a dropped file. Copies of a queue share the path pointers, and destroying a
 * queue leaves the strings alone. Whoever pops such an event therefore has to delete its path,
 * while DrainFrameQueue and Shutdown do so for events still queued.
 */
#include "Input/EventQueue.h"
#include "Input/InputSystem.h"
#include "Support/InputEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{
using Input::EventQueue;
using Input::InputEvent;
using namespace TestSupport::Events;

TEST(InputEvent, StartsFullyInitialised)
{
    alignas(InputEvent) unsigned char storage[sizeof(InputEvent)];
    // The storage is filled with a non-zero pattern first, so a member that the constructor forgot
    // cannot pass as zero by chance.
    std::memset(storage, 0xAB, sizeof storage);
    const InputEvent& blank = *new (storage) InputEvent();
    EXPECT_EQ(blank.type, Input::None);
    EXPECT_EQ(blank.payload, 0u);
    EXPECT_EQ(blank.extra1, 0);
    EXPECT_EQ(blank.extra2, 0);

    EventQueue queue;
    queue.Push(Input::Quit);
    // The record starts with old values, so the pop must overwrite the whole event and not just
    // its type.
    InputEvent out = Key(5);
    out.extra1 = 9;
    ASSERT_TRUE(queue.TryPop(out));
    EXPECT_EQ(out.type, Input::Quit);
    EXPECT_EQ(out.payload, 0u) << "a type-only event has no stale payload";
    EXPECT_EQ(out.extra1, 0);
    EXPECT_STREQ(Input::EventNames[Input::FileDropped], "FileDropped");
    EXPECT_STREQ(Input::EventNames[Input::None], "");
}

TEST(EventQueue, OrderAndEmptyPop)
{
    EventQueue queue;
    InputEvent out = Key(77);
    EXPECT_FALSE(queue.TryPop(out));
    EXPECT_EQ(out.key, 77) << "an empty queue leaves the record alone";
    for (int32_t key = 1; key <= 3; ++key)
        queue.Push(Key(key));
    for (int32_t key = 1; key <= 3; ++key)
    {
        ASSERT_TRUE(queue.TryPop(out));
        EXPECT_EQ(out.key, key);
    }
    EXPECT_FALSE(queue.TryPop(out));
}

TEST(EventQueue, SwapMovesEverythingAtOnce)
{
    EventQueue frame, inbound;
    frame.Push(Key(100));
    inbound.Push(Key(1));
    inbound.Push(Key(2));
    // The exchange goes both ways: key 100 lands in inbound. That is why the loop below clears
    // frame before it swaps, or old events would go back to the producer's side.
    frame.Swap(inbound);
    InputEvent out;
    ASSERT_TRUE(frame.TryPop(out));
    EXPECT_EQ(out.key, 1);
    ASSERT_TRUE(frame.TryPop(out));
    EXPECT_EQ(out.key, 2);
    EXPECT_FALSE(frame.TryPop(out));
    ASSERT_TRUE(inbound.TryPop(out));
    EXPECT_EQ(out.key, 100);

    // Pushes racing with swaps land wholly in one frame or the next: nothing lost, nothing twice, in order.
    constexpr int kCount = 20000;
    std::thread producer(
        [&]
        {
            for (int32_t key = 0; key < kCount; ++key)
                inbound.Push(Key(key));
        });
    int32_t expected = 0;
    while (expected < kCount)
    {
        frame.Clear();
        frame.Swap(inbound);
        // The expected key rises by one with each pop, so a lost, repeated or reordered event
        // fails at its own position. A swap that finds inbound empty just costs another round.
        while (frame.TryPop(out))
            ASSERT_EQ(out.key, expected++);
    }
    producer.join();
}

TEST(EventQueue, CopiesSharePaths)
{
    auto* path = new std::string("Levels/Arena.lvl");
    EventQueue queue;
    queue.Push(Dropped(path));
    {
        EventQueue copy(queue);
        InputEvent out;
        ASSERT_TRUE(copy.TryPop(out));
        EXPECT_EQ(out.path, path);
        EventQueue assigned;
        assigned.Push(Key(1));
        // Assignment replaces the old content: key 1 is gone and exactly one event can be popped.
        assigned = queue;
        ASSERT_TRUE(assigned.TryPop(out));
        EXPECT_EQ(out.path, path);
        EXPECT_FALSE(assigned.TryPop(out));
    }
    InputEvent out;
    ASSERT_TRUE(queue.TryPop(out));
    EXPECT_EQ(*out.path, "Levels/Arena.lvl") << "destroying copies leaves the string";
    delete out.path;
}

// Leak checking of the sanitizer build sees a path deleted twice or never.
TEST(InputSystem, DrainAndShutdownDeleteEachPathOnce)
{
    Input::InputSystem input;
    input.frame.Push(Dropped(new std::string("a")));
    input.frame.Push(Dropped(nullptr));
    input.frame.Push(Key(3));
    input.DrainFrameQueue();
    InputEvent out;
    EXPECT_FALSE(input.frame.TryPop(out));

    input.frame.Push(Dropped(new std::string("b")));
    input.inbound.Push(Dropped(new std::string("c")));
    input.inbound.Push(Dropped(nullptr));
    input.Shutdown();
    EXPECT_FALSE(input.frame.TryPop(out));
    EXPECT_FALSE(input.inbound.TryPop(out));
}
} // namespace
