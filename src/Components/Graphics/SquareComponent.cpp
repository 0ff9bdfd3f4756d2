#include "Components/Graphics/SquareComponent.h"

#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsSystem.h"
#include "Objects/Space.h"

namespace Components::Graphics
{
SquareComponent::SquareComponent(const GameObjectHandle& ownerHandle)
    : GraphicsComponent(ownerHandle, Components::AcquireOwnerTransform(ownerHandle))
{
}

void SquareComponent::Draw(::Graphics::GraphicsSystem& graphics, Space& space)
{
    const TransformComponent* placement = space.GetStore<TransformComponent>().Get(transform);
    if (placement == nullptr)
    {
        // A script may remove the Transform; the square is skipped rather than ending the game, and
        // said once rather than every frame.
        if (!missingTransformLogged)
            Debug::LogError("Graphics", "Square comopnent has no transform!");
        missingTransformLogged = true;
        return;
    }
    ::Graphics::DebugSquare square;
    placement->GetWorldPosition(square.position.x, square.position.y);
    square.rotation = placement->GetWorldRotation();
    square.scale = {size.x * placement->scale[0], size.y * placement->scale[1]};
    square.colour = colour;
    square.wireframe = false;
    graphics.debugSquares.push_back(square);
}
} // namespace Components::Graphics
