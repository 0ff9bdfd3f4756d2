// The slot map against a plain model under long random runs of inserts, erases, marks and sweeps.
#include "Objects/Slotmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
struct Element
{
    explicit Element(int elementId) : id(elementId) {}

    int id;
    bool destroyed = false;
};

struct Model
{
    std::map<uint64_t, int> live;  // handle value -> element id
    std::set<uint64_t> marked;     // live handles whose element is marked destroyed
    std::vector<Handle> issued;    // every handle ever handed out, stale ones included
    std::set<uint64_t> everIssued; // their values
};

void ExpectAgrees(Slotmap<Element>& map, const Model& model, const Handle& handle, int step)
{
    auto found = model.live.find(handle.Value());
    Element* element = map.Get(handle);
    if (found == model.live.end())
    {
        EXPECT_EQ(element, nullptr) << "step " << step << ": stale handle " << handle.ToString()
                                    << " resolved";
        return;
    }
    ASSERT_NE(element, nullptr) << "step " << step << ": fresh handle " << handle.ToString() << " lost";
    EXPECT_EQ(element->id, found->second) << "step " << step;
    EXPECT_EQ(element->destroyed, model.marked.count(handle.Value()) == 1) << "step " << step;
}

void ExpectSameContents(const Slotmap<Element>& map, const Model& model, int step)
{
    std::vector<int> stored;
    for (const Element& element : map)
        stored.push_back(element.id);
    std::vector<int> expected;
    for (const auto& [value, id] : model.live)
        expected.push_back(id);
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(stored, expected) << "step " << step;
    ASSERT_EQ(map.Count(), model.live.size()) << "step " << step;
}

void RunAgainstModel(uint32_t seed, int steps)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&random](size_t count)
    { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    Slotmap<Element> map;
    Model model;
    int nextId = 0;

    for (int step = 0; step < steps; ++step)
    {
        // Inserts outweigh removals early on, so that the map grows, shrinks and reuses slots.
        int action = static_cast<int>(pick(10));
        if (action < 4 || model.live.empty())
        {
            int id = nextId++;
            Handle handle = pick(2) == 0 ? map.Insert(Element(id)) : map.Create(id);
            ASSERT_FALSE(handle.IsNull());
            ASSERT_EQ(model.everIssued.count(handle.Value()), 0u)
                << "step " << step << ": handle " << handle.ToString() << " handed out twice";
            model.live[handle.Value()] = id;
            model.issued.push_back(handle);
            model.everIssued.insert(handle.Value());
        }
        else if (action < 6)
        {
            // Erase by any handle ever issued: a stale one changes nothing.
            Handle handle = model.issued[pick(model.issued.size())];
            map.Erase(handle);
            model.live.erase(handle.Value());
            model.marked.erase(handle.Value());
        }
        else if (action < 8)
        {
            auto it = model.live.begin();
            std::advance(it, static_cast<long>(pick(model.live.size())));
            Handle handle(static_cast<uint32_t>(it->first & 0xFFFFFFFFu),
                          static_cast<uint32_t>(it->first >> 32));
            map.at(handle).destroyed = true;
            model.marked.insert(it->first);
        }
        else if (action == 8)
        {
            EXPECT_EQ(map.DeleteDestroyed(), model.marked.size()) << "step " << step;
            for (uint64_t value : model.marked)
                model.live.erase(value);
            model.marked.clear();
        }
        else
        {
            // A handle never issued: a slot past the table, or a known slot with a future generation.
            Handle handle = model.issued[pick(model.issued.size())];
            EXPECT_EQ(map.Get(Handle(handle.slot, handle.generation + 1000)), nullptr) << "step " << step;
            EXPECT_EQ(map.Get(Handle(static_cast<uint32_t>(model.issued.size()) + 7, 1)), nullptr);
            EXPECT_EQ(map.Get(Handle()), nullptr);
        }

        for (int probe = 0; probe < 4; ++probe)
            ExpectAgrees(map, model, model.issued[pick(model.issued.size())], step);
        if (step % 8 == 0)
            ExpectSameContents(map, model, step);
        if (::testing::Test::HasFailure())
            return;
    }
    // At the end every handle ever issued answers as the model says.
    ExpectSameContents(map, model, steps);
    for (const Handle& handle : model.issued)
        ExpectAgrees(map, model, handle, steps);
}

TEST(SlotmapModel, RandomRunsAgreeWithTheModel)
{
    for (uint32_t seed : {1u, 2u, 3u, 42u, 20261219u})
        RunAgainstModel(seed, 3000);
}
} // namespace
