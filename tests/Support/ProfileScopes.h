#pragma once

#include "Debug/Profiler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{
// The scopes below a node as paths, "Physics/Collision Response/SendEvent", in the order of the nodes.
inline std::vector<std::string> ScopePaths(const std::vector<Debug::ProfileNode>& nodes, int32_t index,
                                           const std::string& prefix)
{
    std::vector<std::string> paths;
    for (int32_t child : nodes[static_cast<size_t>(index)].children)
    {
        std::string path = prefix + nodes[static_cast<size_t>(child)].name;
        paths.push_back(path);
        for (const std::string& below : ScopePaths(nodes, child, path + "/"))
            paths.push_back(below);
    }
    return paths;
}
} // namespace TestSupport
