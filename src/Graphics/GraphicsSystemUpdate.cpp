// The per-space update of the graphics system: gathering, ordering and drawing.
#include "Components/Graphics/GraphicsComponent.h"
#include "Components/Graphics/ParticleComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Profiler.h"
#include "Graphics/DrawEntry.h"
#include "Graphics/GLError.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace Graphics
{
namespace
{
// The entry of a drawable: its owner's Transform is looked up in the owner's space.
DrawEntry MakeEntry(Components::Graphics::GraphicsComponent& component)
{
    // The entry points into the component stores, so it is good only until a store changes. With
    // an invalid owner the transform keeps DrawEntry's initial value.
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
    // For other types the body is discarded at compile time, so T needs no visible or destroyed
    // member.
    if constexpr (std::is_base_of_v<Components::Graphics::GraphicsComponent, T>)
    {
        for (T& component : space.GetStore<T>())
        {
            if (component.visible && !component.destroyed)
            {
                entries.push_back(MakeEntry(component));
                // Particle components draw themselves outside the quad batch; the draw loop reads
                // this flag to know when to flush.
                entries.back().drawsIntoBatch = !std::is_same_v<T, Components::Graphics::ParticleComponent>;
            }
        }
    }
}
} // namespace

// Advances the particles, then gathers, sorts and draws the space's components, then the one-shot
// effects and finally the debug queues. A paused space skips the first step alone: it is still
// drawn, with its particles standing still.
void GraphicsSystem::Update(Core::Game&, Space& space, double dt, double time, double now)
{
    Debug::ProfileScope graphics("Graphics");
    if (!space.paused)
    {
        Debug::ProfileScope particles("Particle Update");
        const float step = static_cast<float>(dt);
        const float spaceTime = static_cast<float>(time);
        const float clock = static_cast<float>(now);
        for (const std::unique_ptr<Particles::ParticleSystem>& effect : oneShotEffects)
        {
            CHECK_GL_ERROR();
            effect->Update(step, spaceTime, clock);
            CHECK_GL_ERROR();
        }
        // Invisible and destroyed components advance too.
        for (Components::Graphics::ParticleComponent& component :
             space.GetStore<Components::Graphics::ParticleComponent>())
        {
            CHECK_GL_ERROR();
            component.Update(step, spaceTime, clock);
            CHECK_GL_ERROR();
        }
    }

    std::vector<DrawEntry> entries;
    {
        Debug::ProfileScope setup("Setup render");
        // Reserves for squares and sprites; texts and particles may still make the vector grow.
        // That is harmless, as entries point to components and not to one another.
        entries.reserve(space.GetStore<Components::Graphics::SquareComponent>().Count() +
                        space.GetStore<Components::Graphics::SpriteComponent>().Count());
        Gather<Components::Graphics::SquareComponent>(space, entries, "Add SquareComponents");
        Gather<Components::Graphics::SpriteComponent>(space, entries, "Add Sprite Components");
        Gather<Components::Graphics::TextSpriteComponent>(space, entries, "Add Text Components");
        Gather<Components::Graphics::ParticleComponent>(space, entries, "Add Particle Components");
        Debug::ProfileScope sort("Sort");
        // The sort must be stable: entries that compare equal keep the order of gathering, squares
        // before sprites, texts and particles, and dense order within a store. An unstable sort
        // could let overlapping drawables swap from frame to frame.
        std::stable_sort(entries.begin(), entries.end(), DrawEntry::DrawsBefore);
    }

    Debug::ProfileScope render("Render graphics");
    CHECK_GL_ERROR();
    {
        Debug::ProfileScope drawable("Drawable");
        Batching batching(*this);
        // Components only draw or queue here; no store changes, so the entries' pointers hold.
        for (DrawEntry& entry : entries)
        {
            // The quads queued so far belong behind this component. Without the flush they would
            // be drawn after it and the sorted order would be lost.
            if (!entry.drawsIntoBatch)
                FlushQuads();
            entry.component->Draw(*this, space);
        }
    }
    {
        Debug::ProfileScope particles("Particle Draw");
        size_t i = 0;
        while (i < oneShotEffects.size())
        {
            oneShotEffects[i]->Draw(*this);
            float left = oneShotEffects[i]->timeLeft;
            // An effect is removed once its time is below 0, after one last draw. Values of -999
            // or less are exempt and keep the effect. The index stays put after an erase because
            // the next effect has moved into its place: erasing 1 of 3 brings the last one to
            // index 1.
            if (left < 0.0f && left > -999.0f)
                oneShotEffects.erase(oneShotEffects.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    UseProgram(debugProgram);
    DrawDebugSquares();
    DrawDebugCircles();
    DrawDebugLines();
    // The shapes last for one Update; whoever wants them to stay visible must queue them again.
    debugSquares.clear();
    debugCircles.clear();
    debugLines.clear();
}
} // namespace Graphics
