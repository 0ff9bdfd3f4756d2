// The per-space update of the graphics system: gathering, ordering and drawing.
#include "Components/Graphics/GraphicsComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Profiler.h"
#include "Graphics/DrawEntry.h"
#include "Graphics/GLError.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace Graphics
{
namespace
{
// The entry of a drawable: its owner's Transform is looked up in the owner's space.
DrawEntry MakeEntry(Components::Graphics::GraphicsComponent& component)
{
    DrawEntry entry;
    entry.component = &component;
    entry.space = component.owner.space;
    entry.handle = component.owner.handle.Value();
    if (component.owner.IsValid())
    {
        Handle transform = component.owner.Get().GetTransform();
        entry.transform = entry.space->GetStore<Components::TransformComponent>().Get(transform);
    }
    return entry;
}

// Appends an entry for every visible, not destroyed component of the store, in dense order. Stores of
// records that are not drawables yet contribute nothing.
template <class T> void Gather(Space& space, std::vector<DrawEntry>& entries, const char* scopeName)
{
    Debug::ProfileScope scope(scopeName);
    if constexpr (std::is_base_of_v<Components::Graphics::GraphicsComponent, T>)
    {
        for (T& component : space.GetStore<T>())
        {
            if (component.visible && !component.destroyed)
                entries.push_back(MakeEntry(component));
        }
    }
}
} // namespace

void GraphicsSystem::Update(Core::Game&, Space& space, double, double, double)
{
    Debug::ProfileScope graphics("Graphics");
    if (!space.paused)
    {
        // The one-shot effects and the Particle components advance here once the particle system exists.
        Debug::ProfileScope particles("Particle Update");
    }

    std::vector<DrawEntry> entries;
    {
        Debug::ProfileScope setup("Setup render");
        entries.reserve(space.GetStore<Components::Graphics::SquareComponent>().Count() +
                        space.GetStore<Components::Graphics::SpriteComponent>().Count());
        Gather<Components::Graphics::SquareComponent>(space, entries, "Add SquareComponents");
        Gather<Components::Graphics::SpriteComponent>(space, entries, "Add Sprite Components");
        Gather<Components::Graphics::TextSpriteComponent>(space, entries, "Add Text Components");
        Gather<Components::Graphics::ParticleComponent>(space, entries, "Add Particle Components");
        Debug::ProfileScope sort("Sort");
        std::stable_sort(entries.begin(), entries.end(), DrawEntry::DrawsBefore);
    }

    Debug::ProfileScope render("Render graphics");
    CHECK_GL_ERROR();
    {
        Debug::ProfileScope drawable("Drawable");
        // Components only draw or queue here; no store changes, so the entries' pointers hold.
        for (DrawEntry& entry : entries)
            entry.component->Draw(*this, space);
    }
    {
        // The one-shot effects draw here once the particle system exists.
        Debug::ProfileScope particles("Particle Draw");
    }
    UseProgram(debugProgram);
    DrawDebugSquares();
    DrawDebugCircles();
    DrawDebugLines();
    debugSquares.clear();
    debugCircles.clear();
    debugLines.clear();
}
} // namespace Graphics
