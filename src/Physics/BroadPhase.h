#pragma once

#include "Physics/Collision.h"

#include <cstdint>
#include <vector>

namespace Physics
{
// The circle pairs that may be in contact, found by a sort and sweep along x, as (i << 32 | j) with
// i < j the positions in `shapes`, ascending: the order in which the all-pairs loop meets them. Every
// pair that the all-pairs loop would find in contact is among them. Circles whose radius is beyond any
// sensible size are paired with every other circle, as the all-pairs loop's arithmetic would have them.
// Boxes and circles that are not finite never touch anything and are left out.
void FindCandidatePairs(const std::vector<CollisionShape>& shapes, std::vector<uint64_t>& pairs,
                        std::vector<uint32_t>& scratch);
} // namespace Physics
