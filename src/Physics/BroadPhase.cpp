#include "Physics/BroadPhase.h"

#include <algorithm>
#include <cmath>

namespace Physics
{
namespace
{
// Beyond this radius the square of a sum of radii may overflow, which makes every pair touch.
constexpr float kLargestRadius = 1e18f;
// Below this separation the squares underflow; such pairs are always kept.
constexpr float kSmallestBound = 1e-18f;
// Covers the rounding of the squares in the pair test.
constexpr float kMargin = 1.001f;

bool Wild(const CollisionShape& shape)
{
    return std::fabs(shape.radius) > kLargestRadius;
}

uint64_t Pair(uint32_t a, uint32_t b)
{
    uint32_t i = std::min(a, b), j = std::max(a, b);
    return static_cast<uint64_t>(i) << 32 | j;
}
} // namespace

void FindCandidatePairs(const std::vector<CollisionShape>& shapes, std::vector<uint64_t>& pairs,
                        std::vector<uint32_t>& scratch)
{
    pairs.clear();
    scratch.clear();
    std::vector<uint32_t>& tame = scratch;
    std::vector<uint32_t> wild;
    float largest = 0.0f;
    for (uint32_t k = 0; k < shapes.size(); ++k)
    {
        // Boxes, and circles that are not finite, touch nothing.
        if (shapes[k].type != Components::ColliderType::Circle || !Finite(shapes[k]))
            continue;
        if (Wild(shapes[k]))
        {
            wild.push_back(k);
            continue;
        }
        tame.push_back(k);
        largest = std::max(largest, std::fabs(shapes[k].radius));
    }

    std::sort(tame.begin(), tame.end(),
              [&shapes](uint32_t a, uint32_t b)
              {
                  float xa = shapes[a].position.x, xb = shapes[b].position.x;
                  return xa < xb || (!(xb < xa) && a < b);
              });
    // A contact needs |dx| no larger than the sum of the radii; the rounded difference grows with the
    // later x, so the scan stops at the first circle beyond the bound.
    for (size_t a = 0; a < tame.size(); ++a)
    {
        const CollisionShape& first = shapes[tame[a]];
        float bound = std::max((std::fabs(first.radius) + largest) * kMargin, kSmallestBound);
        for (size_t b = a + 1; b < tame.size(); ++b)
        {
            if (shapes[tame[b]].position.x - first.position.x > bound)
                break;
            pairs.push_back(Pair(tame[a], tame[b]));
        }
    }
    for (uint32_t w : wild)
    {
        for (uint32_t k : tame)
            pairs.push_back(Pair(w, k));
        for (uint32_t other : wild)
        {
            if (other > w)
                pairs.push_back(Pair(w, other));
        }
    }
    std::sort(pairs.begin(), pairs.end());
}
} // namespace Physics
