#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace Debug
{
// One node of the per-frame profile tree.
struct ProfileNode
{
    const char* name = nullptr; // not owned: a text that lives for the whole run
    uint64_t ns = 0;            // nanoseconds of every scope that used this node
    std::vector<int32_t> children;

    // Index of the first child named `name`, or -1.
    int32_t FindChild(const char* childName) const;
};

// A named timing scope; a scope opened while another is open becomes its child.
class ProfileScope
{
public:
    explicit ProfileScope(const char* name);
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    // Ends the scope and every scope opened inside it that is still open; a second call does nothing.
    void End();

private:
    uint64_t start = 0;
    int32_t node = -1;
    bool ended = false;
};

namespace Profiler
{
// Hands over the current frame's nodes; call only while no scope is open.
std::vector<ProfileNode> TakeFrame();
// The nodes of the current frame (for inspection).
const std::vector<ProfileNode>& CurrentNodes();
} // namespace Profiler
} // namespace Debug
