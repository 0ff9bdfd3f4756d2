#pragma once

namespace Components
{
struct ScriptComponent;
template <class T> class ComponentFactory;
} // namespace Components

namespace Lua
{
// Stable insertion sort of the store by priority, highest first; handles keep naming their components.
void SortScriptsByPriority(Components::ComponentFactory<Components::ScriptComponent>& store);
} // namespace Lua
