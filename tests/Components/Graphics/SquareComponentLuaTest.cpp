/*
 * Runs short Lua snippets against a live state and checks the Square binding from both sides: what
 * a script reads back and what the C++ component then holds. The first test starts from a state
 * without the type and looks at the metatable that registration leaves behind. The others share a
 * fixture that registers the type, adds the component to an object and publishes a reference to
 * it. Run returns an empty string on success and the error text otherwise, and what a script
 * passes to Record is fetched with TakeRecords.
 */
#include "Components/Graphics/SquareComponent.h"
#include "Lua/ScriptWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Components::Graphics::SquareComponent;

using GraphicsRegistration = LuaTests::ScriptWorld;

TEST_F(GraphicsRegistration, GraphicsSystemRegistersTheSquareType)
{
    // A missing metatable is pushed as nil, so this shows the type is absent beforehand and that
    // the checks below depend on the RegisterLua call.
    luaL_getmetatable(L, "Square");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    game.graphics.RegisterLua(game.lua);
    luaL_getmetatable(L, "Square");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "SetColour");
    EXPECT_TRUE(lua_iscfunction(L, -1));
    lua_getfield(L, -2, "__index");
    // Three values are on the stack here: the metatable at -3, SetColour at -2 and __index at -1.
    EXPECT_TRUE(lua_rawequal(L, -1, -3)) << "__index is the metatable itself";
    lua_pop(L, 3);
}

// A live Lua state with the "Square" type and a square reachable from scripts as the global `sq`.
class SquareScript : public LuaTests::ScriptWorld
{
protected:
    SquareScript()
    {
        SquareComponent::RegisterLua(L);
        owner = root().GetObjectFactory().Create();
        // The component has to exist before SetReference, which asks the object for its handle;
        // without a component PushComponent gives nil.
        owner.Get().AddComponent(Components::Square);
        SetReference("sq", root(), owner);
    }

    void SetReference(const char* global, Space& space, const GameObjectHandle& object)
    {
        Lua::PushComponent(L, &space, Components::Square, object.Get().GetComponent(Components::Square));
        lua_setglobal(L, global);
    }

    SquareComponent* Square()
    {
        // The handle is resolved on each call, so no pointer is kept across a frame or a change to
        // the store.
        return root().GetStore<SquareComponent>().Get(owner.Get().GetComponent(Components::Square));
    }

    GameObjectHandle owner;
};

TEST_F(SquareScript, ColourRoundTripsWithAlphaDefaultingToOne)
{
    ASSERT_EQ(Run("sq:SetColour(0.5, 0, 0)"), "");
    EXPECT_EQ(Square()->colour, (vec4{0.5f, 0.0f, 0.0f, 1.0f}));
    // The test uses fractions such as 0.5 and 0.125 because they are exact in binary; 0.1 stored
    // as a float would not read back as 0.1.
    ASSERT_EQ(Run("local r, g, b, a = sq:GetColour() Record(r) Record(g) Record(b) Record(a)"), "");
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"0.5", "0.0", "0.0", "1.0"}));
    // The other spelling reaches the same colour, and select('#') counts the results, so alpha is
    // returned as a fourth value.
    ASSERT_EQ(Run("sq:SetColor(0.25, 0.5, 0.75, 0.125) Record(select('#', sq:GetColor()))"), "");
    EXPECT_EQ(Square()->colour, (vec4{0.25f, 0.5f, 0.75f, 0.125f}));
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"4"}));
}

TEST_F(SquareScript, ArgumentErrors)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // Method calls number the arguments after the reference, as Lua reports them.
    const Case cases[] = {
        {"sq:SetColour(1, 0)", "bad argument #3 to 'SetColour' (number expected, got no value)"},
        {"sq:SetColour('red', 0, 0)", "bad argument #1 to 'SetColour' (number expected, got string)"},
        {"sq:SetVisible(nil)", "bad argument #1 to 'SetVisible' (boolean expected, got nil)"},
        {"sq:SetVisible(0)", "bad argument #1 to 'SetVisible' (boolean expected, got number)"},
        {"sq:SetVisible()", "bad argument #1 to 'SetVisible' (boolean expected, got no value)"},
        {"sq.GetColour(5)", "bad argument #1 to 'GetColour' (Square expected, got number)"},
    };
    // In "sq:SetColour(1, 0)" the missing blue is the fourth C argument, but Lua leaves out the
    // reference of a colon call and reports #3. The dot call "sq.GetColour(5)" has no such shift,
    // so its 5 is #1.
    for (const Case& c : cases)
    {
        std::string error = Run(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << ": " << error;
    }
    EXPECT_EQ(Square()->colour, (vec4{1.0f, 1.0f, 1.0f, 1.0f})) << "failed calls change nothing";
    EXPECT_TRUE(Square()->visible);
}

TEST_F(SquareScript, VisibilityAndMembers)
{
    ASSERT_EQ(Run("sq:SetVisible(false) Record(sq:GetVisible()) Record(sq:IsVisible())"), "");
    EXPECT_FALSE(Square()->visible);
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"false", "false"}));
    ASSERT_EQ(Run("sq:SetVisible(true)"), "");
    EXPECT_TRUE(Square()->visible);
    ASSERT_EQ(Run("local m = sq:GetAllMembers() Record(#m) Record(m[1]) Record(m[2])"), "");
    EXPECT_EQ(TakeRecords(), (std::vector<std::string>{"2", "Colour", "Visible"}));
}

TEST_F(SquareScript, RemovedSquareAnswersUntilTheSweep)
{
    owner.Get().RemoveComponent(Components::Square);
    // Removal only marks the component: the same reference still works here and fails once the
    // frame has swept it.
    EXPECT_EQ(Run("sq:SetColour(0, 1, 0)"), "");
    Frame(1.0 / 60.0);
    std::string error = Run("sq:GetColour()");
    EXPECT_NE(error.find("Square component is null"), std::string::npos) << error;
}

} // namespace
