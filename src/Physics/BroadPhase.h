#pragma once

#include "Physics/Collision.h"

#include <cstdint>
#include <vector>

namespace Physics
{
// Working arrays of the sweep, kept between updates for their capacity.
struct SweepScratch
{
    std::vector<uint64_t> keys; // x as an ordered integer, high half; the shape's position, low half
    std::vector<uint64_t> spare;
    std::vector<float> x, y, radius;
    std::vector<uint16_t> group;
    std::vector<uint32_t> shape;
    std::vector<uint32_t> huge;
    std::vector<uint32_t> starts, spareStarts; // the first circle of each strip
};

// The circle pairs that touch, found by a sort and sweep along x in horizontal strips, as (i << 32 | j) with
// i < j the positions in `shapes`, ascending: the pairs in which the all-pairs loop finds its contacts, in
// its order, decided by the same arithmetic. Pairs of the same non-zero group are skipped. Circles whose
// radius is beyond any sensible size are tested against every other circle. Boxes and circles that
// are not finite never touch anything and are left out. Returns the number of pair tests made.
uint64_t FindTouchingPairs(const std::vector<CollisionShape>& shapes, std::vector<uint64_t>& pairs,
                           SweepScratch& scratch);
} // namespace Physics
