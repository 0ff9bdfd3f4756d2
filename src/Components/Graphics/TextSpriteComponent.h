#pragma once

#include "Components/ComponentType.h"
#include "Components/Graphics/GraphicsComponent.h"
#include "Core/vec4.h"

#include <string>

struct lua_State;

namespace Components::Graphics
{
// A text in the bitmap font at the owner's Transform, sized by its own scale.
class TextSpriteComponent : public GraphicsComponent
{
public:
    static constexpr Components::ComponentType kType = Components::TextSprite;

    // Takes the owner's Transform, adding one to the owner when it has none.
    explicit TextSpriteComponent(const GameObjectHandle& ownerHandle);

    // Draws the text; nothing while it is empty. A Transform that no longer resolves is logged.
    void Draw(::Graphics::GraphicsSystem& graphics, Space& space) override;

    // The component that script argument 1 refers to; raises a Lua error for anything else. A component
    // removed in this frame still answers until the sweep.
    static TextSpriteComponent* CheckLua(lua_State* L);
    // Creates the metatable "TextSprite".
    static void RegisterLua(lua_State* L);

    vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::string text; // one glyph per byte; holds no zero byte
};
} // namespace Components::Graphics
