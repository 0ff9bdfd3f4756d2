#pragma once

#include "Components/ComponentType.h"
#include "Components/Graphics/GraphicsComponent.h"
#include "Core/vec2.h"
#include "Core/vec4.h"

struct lua_State;

namespace Components::Graphics
{
// A coloured rectangle at the owner's Transform. It queues a filled debug square, so squares are drawn
// in the debug pass, above the space's other drawables.
class SquareComponent : public GraphicsComponent
{
public:
    static constexpr Components::ComponentType kType = Components::Square;

    // Takes the owner's Transform, adding one to the owner when it has none.
    explicit SquareComponent(const GameObjectHandle& ownerHandle);

    // Queues the square; a Transform that no longer resolves is logged (once) and nothing is queued.
    void Draw(::Graphics::GraphicsSystem& graphics, Space& space) override;

    // The component that script argument 1 refers to; raises a Lua error for anything else. A component
    // removed in this frame still answers until the sweep.
    static SquareComponent* CheckLua(lua_State* L);
    // Creates the metatable "Square".
    static void RegisterLua(lua_State* L);

    vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    vec2 size{1.0f, 1.0f}; // world units before the Transform's scale
    bool missingTransformLogged = false;
};
} // namespace Components::Graphics
