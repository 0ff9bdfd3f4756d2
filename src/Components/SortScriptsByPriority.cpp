#include "Components/SortScriptsByPriority.h"

#include "Components/ComponentFactory.h"
#include "Components/ScriptComponent.h"

namespace Lua
{
void SortScriptsByPriority(Components::ComponentFactory<Components::ScriptComponent>& store)
{
    uint32_t count = store.Count();
    // Up to the first component above its left neighbour nothing moves: the common, sorted case is one
    // pass of comparisons.
    uint32_t first = 1;
    while (first < count && store[first].priority <= store[first - 1].priority)
        ++first;
    for (uint32_t k = first; k < count; ++k)
    {
        // Strictly greater only, so equal priorities keep their order.
        for (uint32_t position = k; position > 0 && store[position].priority > store[position - 1].priority;
             --position)
            store.SwapPositions(position, position - 1);
    }
}
} // namespace Lua
