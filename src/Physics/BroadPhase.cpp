#include "Physics/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

uint64_t Pair(uint32_t a, uint32_t b)
{
    uint32_t i = std::min(a, b), j = std::max(a, b);
    return static_cast<uint64_t>(i) << 32 | j;
}

// A finite float as an unsigned integer of the same order.
uint32_t OrderedBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts by the high half in three stable passes of 11 bits; the low half rides along.
void SortKeys(std::vector<uint64_t>& keys, std::vector<uint64_t>& spare)
{
    constexpr int kBits = 11;
    constexpr uint32_t kBuckets = 1u << kBits;
    spare.resize(keys.size());
    uint32_t counts[3][kBuckets] = {};
    for (uint64_t key : keys)
    {
        uint32_t high = static_cast<uint32_t>(key >> 32);
        ++counts[0][high & (kBuckets - 1)];
        ++counts[1][(high >> kBits) & (kBuckets - 1)];
        ++counts[2][high >> (2 * kBits)];
    }
    for (int pass = 0; pass < 3; ++pass)
    {
        uint32_t sum = 0;
        for (uint32_t& count : counts[pass])
        {
            uint32_t here = count;
            count = sum;
            sum += here;
        }
        const int shift = 32 + pass * kBits;
        for (uint64_t key : keys)
            spare[counts[pass][(key >> shift) & (kBuckets - 1)]++] = key;
        keys.swap(spare);
    }
}
} // namespace

uint64_t FindTouchingPairs(const std::vector<CollisionShape>& shapes, std::vector<uint64_t>& pairs,
                           SweepScratch& scratch)
{
    pairs.clear();
    std::vector<uint64_t>& keys = scratch.keys;
    std::vector<uint32_t>& huge = scratch.huge;
    keys.clear();
    huge.clear();
    float largest = 0.0f;
    float low = 0.0f, high = 0.0f;
    for (uint32_t k = 0; k < shapes.size(); ++k)
    {
        const CollisionShape& shape = shapes[k];
        if (shape.type != Components::ColliderType::Circle || !Finite(shape))
            continue;
        if (std::fabs(shape.radius) > kLargestRadius)
        {
            huge.push_back(k);
            continue;
        }
        if (keys.empty())
            low = high = shape.position.y;
        low = std::min(low, shape.position.y);
        high = std::max(high, shape.position.y);
        keys.push_back(static_cast<uint64_t>(OrderedBits(shape.position.x)) << 32 | k);
        largest = std::max(largest, std::fabs(shape.radius));
    }
    SortKeys(keys, scratch.spare);

    // Horizontal strips at least as high as any contact reaches, so that a circle meets only circles of
    // its own strip and the next; at most four strips per circle over the y range.
    const size_t count = keys.size();
    const float reach = std::max(2.0f * largest * kMargin, kSmallestBound);
    const double range = static_cast<double>(high) - low;
    const double height = std::max(static_cast<double>(reach), range / static_cast<double>(4 * count + 1));
    const uint32_t strips =
        count == 0 ? 0 : static_cast<uint32_t>(std::min(range / height, static_cast<double>(4 * count))) + 1;
    auto stripOf = [&](float y)
    { return std::min(static_cast<uint32_t>((static_cast<double>(y) - low) / height), strips - 1); };
    // A stable counting sort by strip keeps each strip in x order.
    std::vector<uint32_t>& starts = scratch.starts;
    starts.assign(strips + 1, 0);
    for (uint64_t key : keys)
        ++starts[stripOf(shapes[static_cast<uint32_t>(key)].position.y) + 1];
    for (uint32_t s = 0; s < strips; ++s)
        starts[s + 1] += starts[s];
    scratch.x.resize(count);
    scratch.y.resize(count);
    scratch.radius.resize(count);
    scratch.group.resize(count);
    scratch.shape.resize(count);
    {
        std::vector<uint32_t>& next = scratch.spareStarts;
        next.assign(starts.begin(), starts.end() - 1);
        for (uint64_t key : keys)
        {
            const uint32_t k = static_cast<uint32_t>(key);
            const CollisionShape& shape = shapes[k];
            const uint32_t s = next[stripOf(shape.position.y)]++;
            scratch.x[s] = shape.position.x;
            scratch.y[s] = shape.position.y;
            scratch.radius[s] = shape.radius;
            scratch.group[s] = shape.group;
            scratch.shape[s] = k;
        }
    }
    const float* x = scratch.x.data();
    const float* y = scratch.y.data();
    const float* radius = scratch.radius.data();
    const uint16_t* group = scratch.group.data();
    const uint32_t* shape = scratch.shape.data();

    uint64_t tests = 0;
    auto test = [&](size_t a, size_t b)
    {
        if (group[a] != 0 && group[a] == group[b])
            return;
        ++tests;
        if (!CirclesApart(x[a], y[a], radius[a], x[b], y[b], radius[b]))
            pairs.push_back(Pair(shape[a], shape[b]));
    };
    // A contact needs |dx| no larger than the sum of the radii; the rounded difference grows with the
    // later x, so each scan stops at the first circle beyond the bound.
    for (uint32_t s = 0; s < strips; ++s)
    {
        const size_t begin = starts[s], end = starts[s + 1];
        const size_t nextEnd = s + 1 < strips ? starts[s + 2] : end;
        size_t window = end; // the first circle of the next strip that may still reach
        for (size_t a = begin; a < end; ++a)
        {
            const float xa = x[a];
            const float bound = std::max((std::fabs(radius[a]) + largest) * kMargin, kSmallestBound);
            for (size_t b = a + 1; b < end && x[b] - xa <= bound; ++b)
                test(a, b);
            while (window < nextEnd && xa - x[window] > reach)
                ++window;
            for (size_t b = window; b < nextEnd && x[b] - xa <= bound; ++b)
                test(a, b);
        }
    }
    for (uint32_t w : huge)
    {
        const CollisionShape& first = shapes[w];
        auto testHuge = [&](uint32_t k)
        {
            const CollisionShape& other = shapes[k];
            if (first.group != 0 && first.group == other.group)
                return;
            ++tests;
            if (!CirclesApart(first, other))
                pairs.push_back(Pair(w, k));
        };
        for (size_t s = 0; s < count; ++s)
            testHuge(shape[s]);
        for (uint32_t other : huge)
        {
            if (other > w)
                testHuge(other);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return tests;
}
} // namespace Physics
