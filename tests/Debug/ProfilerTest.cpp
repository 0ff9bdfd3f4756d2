/*
 * Opens and closes nested profile scopes and inspects the node list they leave behind. Nodes sit
 * in one flat vector in the order they were first opened, and children holds indices into that
 * vector. The list is shared by all the tests, so each begins with Take() to discard what an
 * earlier one left.
 */
#include "Debug/Profiler.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::vector<Debug::ProfileNode> Take()
{
    return Debug::Profiler::TakeFrame();
}
} // namespace

TEST(Profiler, RepeatedNamesUnderOneParentShareANode)
{
    Take();
    {
        Debug::ProfileScope root("Root");
        {
            Debug::ProfileScope a("Lua Scripts");
        }
        {
            Debug::ProfileScope b("Lua Scripts");
        }
        {
            Debug::ProfileScope other("Graphics");
            Debug::ProfileScope nested("Lua Scripts");
        }
    }
    auto nodes = Take();
    // Five scopes were opened, but the second Lua Scripts under Root reuses the first one's node,
    // which leaves four.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_STREQ(nodes[0].name, "Root");
    ASSERT_EQ(nodes[0].children.size(), 2u);
    EXPECT_STREQ(nodes[nodes[0].children[0]].name, "Lua Scripts");
    EXPECT_STREQ(nodes[nodes[0].children[1]].name, "Graphics");
    // The same name under another parent is another node.
    const auto& graphics = nodes[nodes[0].children[1]];
    ASSERT_EQ(graphics.children.size(), 1u);
    EXPECT_NE(graphics.children[0], nodes[0].children[0]);
    EXPECT_GE(nodes[0].ns, nodes[nodes[0].children[0]].ns);
}

TEST(Profiler, RootsAreNeverMerged)
{
    Take();
    {
        Debug::ProfileScope a("Root");
    }
    {
        Debug::ProfileScope b("Root");
    }
    auto nodes = Take();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_TRUE(nodes[0].children.empty());
    EXPECT_TRUE(nodes[1].children.empty());
}

TEST(Profiler, EndingAnOuterScopeEndsInnerOnes)
{
    Take();
    // Heap objects let the outer scope end before the inner one, an order that nested blocks
    // cannot produce.
    auto* outer = new Debug::ProfileScope("Outer");
    auto* inner = new Debug::ProfileScope("Inner");
    outer->End();
    uint64_t innerNs = Debug::Profiler::CurrentNodes()[1].ns;
    EXPECT_GT(innerNs, 0u);
    delete inner; // already ended: adds nothing
    EXPECT_EQ(Debug::Profiler::CurrentNodes()[1].ns, innerNs);
    delete outer;
    auto nodes = Take();
    EXPECT_EQ(nodes.size(), 2u);
    {
        Debug::ProfileScope next("Next");
    }
    auto after = Take();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_STREQ(after[0].name, "Next");
}

TEST(Profiler, TakeFrameKeepsCapacity)
{
    Take();
    for (int i = 0; i < 5; ++i)
        Debug::ProfileScope scope("Root");
    auto nodes = Take();
    EXPECT_EQ(nodes.size(), 5u);
    EXPECT_TRUE(Debug::Profiler::CurrentNodes().empty());
    // Taking the frame must leave a buffer with room for the five nodes, so the next frame can
    // fill it without allocating.
    EXPECT_GE(Debug::Profiler::CurrentNodes().capacity(), 5u);
}
