// The script references of every component type, as the systems register them, against one table.

#include "Components/ComponentType.h"
#include "Objects/ScriptTypesWorld.h"
#include "Support/LogCapture.h"
#include "Support/SoundFiles.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every script type with the systems that register them, and an audio system on the silent output.
class ComponentReferences : public ScriptTypesTests::ScriptTypesWorld
{
protected:
    ComponentReferences()
    {
        // The tone file is written before any case can play it. `sounds` outlives the destructor
        // body, because members are destroyed after it, so the file still exists when audio shuts
        // down.
        EXPECT_TRUE(TestSupport::WriteTones(Tone(), {{440.0, 0.5, 1.0}}));
        EXPECT_TRUE(game.audio.Initialize(nullptr));
        game.systems.push_back(&game.audio);
        game.graphics.RegisterLua(game.lua);
        game.physics.RegisterLua(game.lua);
        game.audio.RegisterLua(game.lua);
        Run("Tone = '" + Tone() + "'");
    }

    ~ComponentReferences() override
    {
        // The spaces and their audio components go while the audio system still runs; shutting
        // audio down first would reverse that order.
        game.rootSpace.DestroyNow(game);
        game.audio.Shutdown();
    }

    std::string Tone() const { return (sounds.Path() / "tone.wav").string(); }

    // The object's component of the type, added when it has none, as the global `other`.
    void PublishComponent(const GameObjectHandle& object, Components::ComponentType type)
    {
        // A type the object already has is reused, so the Transform case works on an object that
        // came with one.
        Handle component = object.Get().GetComponent(type);
        if (component.IsNull())
            component = object.Get().AddComponent(type);
        Lua::PushComponent(L, object.space, type, component);
        lua_setglobal(L, "other");
    }

    TestSupport::TempDirectory sounds;
};

TEST_F(ComponentReferences, ReferenceIntoADestroyedSpaceHasNoSpace)
{
    struct Case
    {
        Components::ComponentType type;
        const char* before; // answers while the space lives
        // Each entry must fail with `noSpace`. The Script case lists a method call and the plain
        // field read `other.x`, which are two different ways into a reference.
        std::vector<const char*> after;
        const char* noSpace;
    };
    const Case cases[] = {
        {Components::Transform, "other:SetZ(1)", {"return other:GetZ()"}, "Transform handle has no space"},
        {Components::RigidBody, "other:SetMass(4)", {"other:GetMass()"}, "RigidBody handle has no space"},
        {Components::Square, "other:SetVisible(false)", {"other:GetVisible()"}, "Square handle has no space"},
        {Components::Sprite, "other:SetVisible(false)", {"other:NumFrames()"}, "Sprite handle has no space"},
        {Components::TextSprite, "other:SetText('x')", {"other:GetText()"}, "TextSprite handle has no space"},
        {Components::Particle,
         "other:SetBlendMode('Additive')",
         {"other:SetEmitter('Pulse')", "other:SetFrames()"},
         "Particle handle has no space"},
        {Components::Audio,
         "other:SetSource(Tone) other:Play()",
         {"other:Play()", "other:GetSource()"},
         "Audio component handle has no space"},
        {Components::Collider, "other:SetRadius(1)", {"other:GetRadius()"}, "Collider handle has no space"},
        {Components::Script,
         "other:GetSource()",
         {"other:GetSource()", "return other.x"},
         "Script handle has no space"},
    };
    // A new component type stops the build here until it has a case. The check compares counts, so
    // a duplicated type would still pass.
    static_assert(std::size(cases) == Components::kComponentTypeCount, "one case per component type");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Components::ComponentTypeName(c.type));
        Space* level = root().CreateChildSpace();
        PublishComponent(Object(*level, "Other"), c.type);
        // `rfind` with position 0 matches at the start alone, so this is a "starts with" test: a
        // value returned by `before` is accepted and an error is not. Without this step, a call
        // that fails for another reason could hide behind the later checks.
        ASSERT_EQ(Eval(c.before).rfind("error: ", 0), std::string::npos) << c.before;
        // Destruction takes two steps, a mark and then a sweep by the parent. After the sweep
        // `level` is not used again, and the space is reached through `other` alone.
        level->destroyRequested = true;
        root().DestroyMarkedSpaces(game);
        for (const char* code : c.after)
            ExpectCases({{code, (std::string("error: ") + c.noSpace).c_str()}});
    }
}
} // namespace
