#pragma once

#include "Components/ComponentType.h"
#include "Components/Graphics/GraphicsComponent.h"
#include "Core/vec4.h"
#include "Graphics/FrameList.h"

#include <cstdint>

struct lua_State;

namespace Components::Graphics
{
// One image of a frame list on a unit square centred on the owner's Transform, sized by its own scale.
class SpriteComponent : public GraphicsComponent
{
public:
    static constexpr Components::ComponentType kType = Components::Sprite;

    // Takes the owner's Transform, adding one to the owner when it has none.
    explicit SpriteComponent(const GameObjectHandle& ownerHandle);

    // Draws the current frame; nothing without frames. A Transform that no longer resolves is logged.
    void Draw(::Graphics::GraphicsSystem& graphics, Space& space) override;

    // The component that script argument 1 refers to; raises a Lua error for anything else. A component
    // removed in this frame still answers until the sweep.
    static SpriteComponent* CheckLua(lua_State* L);
    // Creates the metatable "Sprite".
    static void RegisterLua(lua_State* L);

    ::Graphics::FrameList frames;
    vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t frame = 0; // the current frame, below the frame count while there are frames
};
} // namespace Components::Graphics
