#pragma once

#include "Components/Component.h"
#include "Objects/Handle.h"

class Space;

namespace Graphics
{
class GraphicsSystem;
}

namespace Components::Graphics
{
// The base of the drawable components: gathered by the graphics update of their space while visible
// and not destroyed, then asked to draw themselves.
class GraphicsComponent : public Components::Component
{
public:
    GraphicsComponent(const GameObjectHandle& ownerHandle, Handle ownerTransform)
        : Components::Component(ownerHandle), transform(ownerTransform)
    {
    }
    virtual ~GraphicsComponent() = default;
    GraphicsComponent(GraphicsComponent&&) = default;
    GraphicsComponent& operator=(GraphicsComponent&&) = default;

    // Draws or queues the component for the space being drawn.
    virtual void Draw(::Graphics::GraphicsSystem& graphics, Space& space) = 0;

    bool visible = true;
    Handle transform; // the owner's Transform, taken when the component was built
};
} // namespace Components::Graphics
