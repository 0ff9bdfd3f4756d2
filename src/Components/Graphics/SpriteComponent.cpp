/*
 * Draws the sprite's current image by looking up the owner's Transform at each draw and passing
 * its placement, the image, its UV rectangle and the colour to the graphics system.
 */
#include "Components/Graphics/SpriteComponent.h"

#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/Space.h"

namespace Components::Graphics
{
SpriteComponent::SpriteComponent(const GameObjectHandle& ownerHandle)
    : GraphicsComponent(ownerHandle, Components::AcquireOwnerTransform(ownerHandle))
{
}

void SpriteComponent::Draw(::Graphics::GraphicsSystem& graphics, Space& space)
{
    // Tested before the Transform, so a sprite without images logs no error.
    if (frames.Count() == 0)
        return;
    const TransformComponent* placement = space.GetStore<TransformComponent>().Get(transform);
    if (placement == nullptr)
    {
        Debug::LogError("Components", "Sprite has no transform!");
        return;
    }
    // The frame number indexes both bitmaps and uvs below.
    if (!frames.HasFrame(frame))
        return;
    vec2 position;
    placement->GetWorldPosition(position.x, position.y);
    // The pivot (0.5, -0.5) centres the unit quad on the position.
    graphics.DrawSprite(position, {0.5f, -0.5f}, {placement->scale[0], placement->scale[1]},
                        frames.bitmaps[frame], frames.uvs[frame], colour, placement->GetWorldRotation());
}
} // namespace Components::Graphics
