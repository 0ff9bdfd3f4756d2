// Removal while walking a list: the kept records stay in order and each is moved at most once.
#include "Lua/ListCompactor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct Record
{
    int id = 0;
    bool operator==(const Record&) const = default;
};
using List = std::vector<Record>;

List Numbered(int count)
{
    List list;
    for (int i = 1; i <= count; ++i)
        list.push_back({i});
    return list;
}
} // namespace

TEST(ListCompactor, KeepsOrderAndMovesEachRecordAtMostOnce)
{
    struct Case
    {
        const char* name;
        int count;
        std::function<bool(int)> keep;
        size_t maxMoves;
    } cases[] = {
        {"all removed", 80000, [](int) { return false; }, 0},
        {"all kept", 80000, [](int) { return true; }, 0},
        {"every other removed", 80000, [](int id) { return id % 2 == 0; }, 40000},
        {"first removed", 80000, [](int id) { return id != 1; }, 79999},
        {"last removed", 80000, [](int id) { return id != 80000; }, 0},
        {"one kept in the middle", 80000, [](int id) { return id == 40000; }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        List list = Numbered(c.count);
        List expected;
        Lua::ListCompactor<List> walk;
        for (size_t j = walk.Next(); j < list.size(); j = walk.Next())
        {
            if (c.keep(list[j].id))
            {
                expected.push_back(list[j]);
                walk.Keep(list);
            }
            else
            {
                walk.Remove(list);
            }
        }
        walk.Finish(list);
        EXPECT_EQ(list, expected);
        EXPECT_LE(walk.Moves(), c.maxMoves);
    }
}

// Records appended during the walk are walked in the same pass; a whole-list walk in the middle sees each
// live record once, the removed ones as empty records.
TEST(ListCompactor, AppendsAndWholeListWalksDuringTheWalk)
{
    List list = Numbered(4);
    Lua::ListCompactor<List> walk;
    std::vector<int> visited;
    for (size_t j = walk.Next(); j < list.size(); j = walk.Next())
    {
        int id = list[j].id;
        visited.push_back(id);
        if (id == 3)
        {
            std::vector<int> live;
            for (const Record& r : list)
            {
                if (r.id != 0)
                    live.push_back(r.id);
            }
            EXPECT_EQ(live, (std::vector<int>{2, 3, 4, 11, 12}));
        }
        if (id <= 2)
            list.push_back({id + 10});
        if (id % 2 == 1)
            walk.Remove(list);
        else
            walk.Keep(list);
    }
    walk.Finish(list);
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 11, 12}));
    EXPECT_EQ(list, (List{{2}, {4}, {12}}));
}

// A list replaced during the walk has no gap; the walk goes on where it is told.
TEST(ListCompactor, RestartAfterTheListWasReplaced)
{
    List list = Numbered(5);
    Lua::ListCompactor<List> walk;
    walk.Remove(list);
    walk.Keep(list);
    list = {{7}};
    walk.Restart(3);
    EXPECT_EQ(walk.Next(), 3u);
    walk.Finish(list);
    EXPECT_EQ(list, (List{{7}}));
    EXPECT_EQ(walk.Next(), 0u);
}
