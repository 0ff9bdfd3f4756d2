/*
 * Draws a text at its owner's Transform, looked up at each draw, with world position and rotation
 * but the Transform's own scale.
 */
#include "Components/Graphics/TextSpriteComponent.h"

#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/Space.h"

namespace Components::Graphics
{
TextSpriteComponent::TextSpriteComponent(const GameObjectHandle& ownerHandle)
    : GraphicsComponent(ownerHandle, Components::AcquireOwnerTransform(ownerHandle))
{
}

void TextSpriteComponent::Draw(::Graphics::GraphicsSystem& graphics, Space& space)
{
    // Comes before the lookup, so an empty text logs no error even without a Transform.
    if (text.empty())
        return;
    const TransformComponent* placement = space.GetStore<TransformComponent>().Get(transform);
    if (placement == nullptr)
    {
        Debug::LogError("Components", "TextSprite has no transform!");
        return;
    }
    vec2 position;
    placement->GetWorldPosition(position.x, position.y);
    // Passed as a C string, which is why the text must hold no zero byte.
    graphics.DrawText(position, {0.0f, 0.0f}, text.c_str(), placement->GetWorldRotation(),
                      {placement->scale[0], placement->scale[1]}, colour);
}
} // namespace Components::Graphics
