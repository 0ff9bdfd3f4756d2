#pragma once

#include "Objects/Handle.h"

#include <cstdint>

class Space;

namespace Components
{
struct TransformComponent;
namespace Graphics
{
class GraphicsComponent;
}
} // namespace Components

namespace Graphics
{
// One gathered drawable of a space's graphics update.
struct DrawEntry
{
    Components::Graphics::GraphicsComponent* component = nullptr;
    Space* space = nullptr;
    // The owner's Transform at gathering; null when the owner has no live Transform.
    const Components::TransformComponent* transform = nullptr;
    uint64_t handle = 0; // the owner's handle value: generation, then slot
    // False for components that draw with GL calls of their own (particles): the batch is drawn first.
    bool drawsIntoBatch = true;

    // Lower depth first, then lower handle; an entry without Transform after every entry with one.
    // Entries that compare equal keep their gathering order (the sort is stable).
    static bool DrawsBefore(const DrawEntry& a, const DrawEntry& b);
};
} // namespace Graphics
