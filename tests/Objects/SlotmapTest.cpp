/*
 * Checks which handles the slot map issues, when they stop resolving, and how erasing and sweeping
 * reorder its dense elements. Elements are stored through Insert or Create, removed by Erase or
 * marked and removed by DeleteDestroyed, then compared by handle and by dense position. Item
 * writes the id of each live element destroyed to one static list, which outlives the tests and
 * has to be cleared before it is read. Fill numbers its items from 0, so an item's id is also the
 * index of its handle.
 */
#include "Objects/Slotmap.h"

#include "Support/ExpectFatal.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Counts destructions of real elements; moved-from shells do not count.
struct Item
{
    explicit Item(int itemId) : id(itemId) {}
    // The source gives up its live flag, so the temporary passed to Insert and the shells left
    // behind by moves are destroyed without being logged.
    Item(Item&& other) noexcept
        : id(other.id), destroyed(other.destroyed), live(std::exchange(other.live, false))
    {
    }
    // The target's old id is overwritten without being logged, so a map that dropped an element by
    // plain assignment alone would fail the tests that expect its id in Destructions.
    Item& operator=(Item&& other) noexcept
    {
        id = other.id;
        destroyed = other.destroyed;
        live = std::exchange(other.live, false);
        return *this;
    }
    ~Item()
    {
        if (live)
            Destructions().push_back(id);
    }

    static std::vector<int>& Destructions()
    {
        static std::vector<int> ids;
        return ids;
    }

    int id;
    bool destroyed = false;
    bool live = true;
};

// Iteration follows storage order, so the result shows where Erase and DeleteDestroyed have moved
// elements.
std::vector<int> DenseIds(const Slotmap<Item>& map)
{
    std::vector<int> ids;
    for (const Item& item : map)
        ids.push_back(item.id);
    return ids;
}

class SlotmapTest : public ::testing::Test
{
protected:
    // The fixture's map is destroyed after the test body and logs its remaining ids then; clearing
    // here keeps them out of the next test.
    void SetUp() override { Item::Destructions().clear(); }

    // Stores items 0..n-1 and returns their handles.
    std::vector<Handle> Fill(int n)
    {
        std::vector<Handle> handles;
        for (int i = 0; i < n; ++i)
            handles.push_back(map.Insert(Item(i)));
        return handles;
    }

    Slotmap<Item> map;
};
} // namespace

TEST_F(SlotmapTest, FirstHandlesTakeFreshSlotsWithGenerationOne)
{
    Handle first = map.Insert(Item(0));
    Handle second = map.Create(1);
    // Slot 0 with generation 1 packs to 1 * 4294967296 + 0.
    EXPECT_EQ(first.Value(), 4294967296u);
    EXPECT_EQ(first, Handle(0, 1));
    EXPECT_EQ(second, Handle(1, 1));
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(map.Get(second)->id, 1);
}

TEST_F(SlotmapTest, ErasedSlotIsReusedWithRaisedGenerationAtTheEnd)
{
    std::vector<Handle> handles = Fill(5);
    map.Erase(handles[3]);
    EXPECT_EQ(map.Get(handles[3]), nullptr);

    Handle reused = map.Insert(Item(7));
    EXPECT_EQ(reused, Handle(3, 2));
    EXPECT_EQ(map.Get(handles[3]), nullptr);
    // Slot number and dense position part here: erasing id 3 moved id 4 to position 3, so the new
    // element in slot 3 sits at position 4.
    EXPECT_EQ(&map[map.Count() - 1], map.Get(reused));
    EXPECT_EQ(DenseIds(map), (std::vector<int>{0, 1, 2, 4, 7}));
}

TEST_F(SlotmapTest, FreeListIsAStackSoTheSlotFreedLastComesFirst)
{
    std::vector<Handle> handles = Fill(3);
    map.Erase(handles[0]); // P
    map.Erase(handles[1]); // Q
    EXPECT_EQ(map.Insert(Item(10)).slot, handles[1].slot);
    EXPECT_EQ(map.Insert(Item(11)).slot, handles[0].slot);
}

TEST_F(SlotmapTest, EraseMovesTheLastElementIntoTheHoleAndFixesItsIndex)
{
    std::vector<Handle> handles = Fill(4);
    map.Erase(handles[1]);
    EXPECT_EQ(DenseIds(map), (std::vector<int>{0, 3, 2}));
    // The moved element's handle is unchanged and has to resolve to its new position, 1 instead of
    // 3.
    EXPECT_EQ(map.Get(handles[3]), &map[1]);
    EXPECT_EQ(Item::Destructions(), (std::vector<int>{1}));
}

// The marked ids are flagged before the sweep; order lists the ids expected afterwards, in dense
// order.
struct SweepCase
{
    const char* name;
    int count;
    std::vector<int> marked;
    std::vector<int> order;
};

class SlotmapSweepTest : public SlotmapTest, public ::testing::WithParamInterface<SweepCase>
{
};

TEST_P(SlotmapSweepTest, DenseOrderAndIndexFixing)
{
    const SweepCase& c = GetParam();
    std::vector<Handle> handles = Fill(c.count);
    for (int id : c.marked)
        map.Get(handles[id])->destroyed = true;
    // Marked elements still resolve until the sweep.
    for (int id : c.marked)
        EXPECT_EQ(map.Get(handles[id])->id, id);

    EXPECT_EQ(map.DeleteDestroyed(), c.marked.size());
    EXPECT_EQ(DenseIds(map), c.order);
    // Each survivor's id finds its original handle, which must lead back to the position the
    // survivor now holds.
    for (uint32_t position = 0; position < map.Count(); ++position)
        EXPECT_EQ(map.Get(handles[map[position].id]), &map[position]) << "position " << position;
    for (int id : c.marked)
        EXPECT_EQ(map.Get(handles[id]), nullptr) << "stale " << id;

    // Each real element is destroyed once, the marked ones only.
    std::vector<int> destroyed = Item::Destructions();
    std::sort(destroyed.begin(), destroyed.end());
    std::vector<int> expected = c.marked;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(destroyed, expected);
}

// In FirstAndLast, removing 0 moves 3 into position 0; 3 is marked too, so 2 takes its place,
// leaving 2, 1. A sweep that stepped on without checking the moved element again would miss 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotmapSweepTest,
    ::testing::Values(SweepCase{"Empty", 0, {}, {}}, SweepCase{"NoneMarked", 3, {}, {0, 1, 2}},
                      SweepCase{"SecondOfFour", 4, {1}, {0, 3, 2}}, SweepCase{"AllThree", 3, {0, 1, 2}, {}},
                      SweepCase{"FirstAndLast", 4, {0, 3}, {2, 1}}, SweepCase{"OnlyTheLast", 3, {2}, {0, 1}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SlotmapTest, SweepOfAllThreeLeavesFreeListPThenRThenQ)
{
    std::vector<Handle> handles = Fill(3); // P, Q, R
    for (Item& item : map)
        item.destroyed = true;
    EXPECT_EQ(map.DeleteDestroyed(), 3u);
    // Removing 0 brings 2 to position 0, and removing 2 brings 1 there, hence the order 0, 2, 1.
    // Slots are freed in that order and taken back in reverse: Q, R, P.
    EXPECT_EQ(Item::Destructions(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(map.Insert(Item(10)), Handle(handles[1].slot, 2));
    EXPECT_EQ(map.Insert(Item(11)), Handle(handles[2].slot, 2));
    EXPECT_EQ(map.Insert(Item(12)), Handle(handles[0].slot, 2));
}

TEST_F(SlotmapTest, HandlesThatDoNotResolveAreIgnoredSilently)
{
    TestSupport::LogCapture log;
    std::vector<Handle> handles = Fill(2);
    map.Erase(handles[1]);
    // In turn: the null handle, a slot past the table, an erased handle, and a live slot with a
    // generation not yet issued.
    const Handle misses[] = {Handle(), Handle(7, 1), handles[1], Handle(0, 2)};
    for (Handle miss : misses)
    {
        EXPECT_EQ(map.Get(miss), nullptr) << miss.ToString();
        map.Erase(miss);
    }
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(DenseIds(map), (std::vector<int>{0}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SlotmapTest, AtResolvesOrEndsWithALoggedFatalError)
{
    Handle handle = map.Insert(Item(4));
    EXPECT_EQ(map.at(handle).id, 4);
    // Get answers nullptr for such handles, while at does not return. The parentheses are escaped
    // because the text is a regular expression.
    EXPECT_FATAL(map.at(Handle()), "Slotmap::at\\(\\) error: Handle out of range");
    EXPECT_FATAL(map.at(Handle(0, 2)), "Slotmap::at\\(\\) error: Handle out of range");
}

TEST_F(SlotmapTest, GrowthMovesElementsWithoutDestroyingThem)
{
    // Item declares only move operations and so cannot be copied; an empty log shows that growth
    // handed the live flag on with each element.
    std::vector<Handle> handles = Fill(1000);
    EXPECT_TRUE(Item::Destructions().empty());
    EXPECT_EQ(map.Get(handles[999])->id, 999);
}

TEST(SlotmapDestructionTest, DestroysRemainingElementsInDenseOrder)
{
    Item::Destructions().clear();
    {
        Slotmap<Item> map;
        std::vector<Handle> handles;
        for (int i = 0; i < 4; ++i)
            handles.push_back(map.Insert(Item(i)));
        map.Erase(handles[0]); // dense order now 3, 1, 2
        // Drops the id logged by Erase, so that the list holds only what the map's destructor adds
        // at the closing brace.
        Item::Destructions().clear();
    }
    EXPECT_EQ(Item::Destructions(), (std::vector<int>{3, 1, 2}));
}
