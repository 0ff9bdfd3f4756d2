/*
 * Builds a tree of timed scopes for one frame in a flat list whose nodes refer to their children
 * by index. The stack of open scopes supplies the parent of a new scope, and ending a scope adds
 * its time to its node. TakeFrame then hands the list over and starts an empty one.
 */
#include "Debug/Profiler.h"

#include <cassert>
#include <chrono>
#include <cstring>

namespace Debug
{
namespace
{
std::vector<ProfileNode> nodes;
std::deque<ProfileScope*> openScopes;

uint64_t NowNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
} // namespace

int32_t ProfileNode::FindChild(const char* childName) const
{
    for (int32_t index : children)
    {
        // Indices are resolved in the current frame's list, so this does not work on nodes already
        // handed over by TakeFrame.
        if (std::strcmp(nodes[static_cast<size_t>(index)].name, childName) == 0)
            return index;
    }
    return -1;
}

ProfileScope::ProfileScope(const char* name)
{
    if (!openScopes.empty())
    {
        int32_t parent = openScopes.back()->node;
        int32_t found = nodes[static_cast<size_t>(parent)].FindChild(name);
        if (found >= 0)
        {
            node = found;
        }
        else
        {
            nodes.push_back(ProfileNode{name, 0, {}});
            node = static_cast<int32_t>(nodes.size() - 1);
            // Looked up again: the append may have moved the list.
            nodes[static_cast<size_t>(parent)].children.push_back(node);
        }
    }
    else
    {
        // Outermost scopes are not merged by name: opening the same one twice gives two root
        // nodes.
        nodes.push_back(ProfileNode{name, 0, {}});
        node = static_cast<int32_t>(nodes.size() - 1);
    }
    openScopes.push_back(this);
    start = NowNs();
}

ProfileScope::~ProfileScope()
{
    End();
}

void ProfileScope::End()
{
    uint64_t now = NowNs();
    if (ended)
        return;
    nodes[static_cast<size_t>(node)].ns += now - start;
    // With A, B and C open in that order, A.End() ends C, then B, and then removes A. Their
    // destructors later find them ended.
    while (!openScopes.empty() && openScopes.back() != this)
        openScopes.back()->End();
    assert(!openScopes.empty() && openScopes.back() == this);
    openScopes.pop_back();
    ended = true;
}

namespace Profiler
{
std::vector<ProfileNode> TakeFrame()
{
    assert(openScopes.empty());
    std::vector<ProfileNode> taken = std::move(nodes);
    nodes = std::vector<ProfileNode>();
    // Room for as many nodes as the last frame had, which saves regrowing the list in a similar
    // frame.
    nodes.reserve(taken.size());
    return taken;
}

const std::vector<ProfileNode>& CurrentNodes()
{
    return nodes;
}
} // namespace Profiler
} // namespace Debug
