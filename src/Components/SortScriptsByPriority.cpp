#include "Components/SortScriptsByPriority.h"

#include "Components/ComponentFactory.h"
#include "Components/ScriptComponent.h"

namespace Lua
{
void SortScriptsByPriority(Components::ComponentFactory<Components::ScriptComponent>& store)
{
    uint32_t count = store.Count();
    for (uint32_t k = 1; k < count; ++k)
    {
        // Strictly greater only, so equal priorities keep their order.
        for (uint32_t position = k; position > 0 && store[position].priority > store[position - 1].priority;
             --position)
            store.SwapPositions(position, position - 1);
    }
}
} // namespace Lua
