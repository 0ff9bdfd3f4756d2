/*
 * Drives the text sprite's Lua methods through small scripts and compares the results with the C++
 * component. The tests share a fixture that registers the type and publishes one reference, and
 * snippets that must raise go through a helper that hands back the message for closer checks.
 * Besides plain round trips they pin how text is converted and cut, how a colour call without
 * alpha treats the stored one, and that a failed call leaves the component as it was. The last
 * test runs a list of methods against a wrong value and then against a swept component.
 */
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/TransformComponent.h"
#include "Lua/ScriptWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Components::Graphics::TextSpriteComponent;
using TestSupport::LogCapture;
using Records = std::vector<std::string>;

// A live Lua state with the "TextSprite" type and a text sprite reachable from scripts as the global `ts`.
class TextSpriteScript : public LuaTests::ScriptWorld
{
protected:
    TextSpriteScript()
    {
        TextSpriteComponent::RegisterLua(L);
        owner = root().GetObjectFactory().Create();
        owner.Get().AddComponent(Components::TextSprite);
        SetReference("ts", root(), owner);
    }

    void SetReference(const char* global, Space& space, const GameObjectHandle& object)
    {
        // PushComponent leaves one value on the stack and lua_setglobal takes it off again, so the
        // stack is level afterwards.
        Lua::PushComponent(L, &space, Components::TextSprite,
                           object.Get().GetComponent(Components::TextSprite));
        lua_setglobal(L, global);
    }

    TextSpriteComponent* Text()
    {
        return root().GetStore<TextSpriteComponent>().Get(owner.Get().GetComponent(Components::TextSprite));
    }

    std::string Fails(const std::string& code)
    {
        std::string error = Run(code);
        // EXPECT is needed here, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_NE(error, "") << code;
        return error;
    }

    GameObjectHandle owner;
};

TEST_F(TextSpriteScript, TextRoundTripsUpToItsFirstZeroByte)
{
    EXPECT_EQ(Text()->text, "");
    ASSERT_EQ(Run("ts:SetText('Hello\\nWorld') Record(ts:GetText())"), "");
    EXPECT_EQ(TakeRecords(), (Records{"Hello\nWorld"}));
    // A number is accepted and stored as its text, so 42 comes back as the string "42" and not as
    // a number.
    ASSERT_EQ(Run("ts:SetText(42) Record(ts:GetText()) Record(type(ts:GetText()))"), "");
    EXPECT_EQ(TakeRecords(), (Records{"42", "string"}));
    // The Lua string has three bytes, A, zero and B; only the part before the zero is kept, so the
    // length read back is 1.
    ASSERT_EQ(Run("ts:SetText('A\\0B') Record(#ts:GetText())"), "");
    EXPECT_EQ(TakeRecords(), (Records{"1"}));
    EXPECT_EQ(Text()->text, "A");
    // Lua's decimal escapes 128 and 255 are the bytes 0x80 and 0xFF. Together they are not valid
    // UTF-8, so this also shows that the text is not checked as such.
    ASSERT_EQ(Run("ts:SetText('\\128\\255')"), "");
    EXPECT_EQ(Text()->text, "\x80\xFF") << "bytes above 127 are kept as they are";

    ASSERT_EQ(Run("ts:SetText('')"), "");
    EXPECT_EQ(Text()->text, "");
    EXPECT_TRUE(Text()->visible) << "an empty text hides without changing visibility";

    // Unlike a number, none of these values converts to a string, and a missing argument is
    // refused just like nil.
    for (const char* code : {"ts:SetText({})", "ts:SetText(nil)", "ts:SetText()", "ts:SetText(true)"})
    {
        std::string error = Fails(code);
        EXPECT_NE(error.find("bad argument #1 to 'SetText' (string expected"), std::string::npos)
            << code << ": " << error;
    }
    EXPECT_EQ(Text()->text, "");
}

TEST_F(TextSpriteScript, ColourWithoutAlphaKeepsTheAlpha)
{
    // The first call stores alpha 0.25 and the second passes three numbers, so 0.25 has to survive
    // it. The four results are joined into one record.
    ASSERT_EQ(
        Run("ts:SetColour(1, 0, 0, 0.25) ts:SetColour(0, 1, 0) Record(table.concat({ts:GetColour()}, ' '))"),
        "");
    EXPECT_EQ(TakeRecords(), (Records{"0.0 1.0 0.0 0.25"}));
    // An explicit nil for alpha counts as left out, so the stored 0.25 stays.
    ASSERT_EQ(Run("ts:SetColor(0, 0, 1, nil) Record(select(4, ts:GetColor()))"), "");
    EXPECT_EQ(TakeRecords(), (Records{"0.25"}));
    EXPECT_EQ(Text()->colour, (vec4{0.0f, 0.0f, 1.0f, 0.25f}));
    std::string error = Fails("ts:SetColour(0, 0)");
    EXPECT_NE(error.find("bad argument #3 to 'SetColour' (number expected, got no value)"), std::string::npos)
        << error;
    // Alpha may be left out, but when it is given it has to be a number.
    error = Fails("ts:SetColour(0, 0, 0, 'half')");
    EXPECT_NE(error.find("bad argument #4 to 'SetColour' (number expected, got string)"), std::string::npos)
        << error;
    EXPECT_EQ(Text()->colour, (vec4{0.0f, 0.0f, 1.0f, 0.25f})) << "failed calls change nothing";
}

TEST_F(TextSpriteScript, VisibilityAndMembers)
{
    ASSERT_EQ(Run("ts:SetVisible(false) Record(ts:GetVisible()) Record(ts:IsVisible())"), "");
    EXPECT_EQ(TakeRecords(), (Records{"false", "false"}));
    // The sprite is hidden at this point, so a refused call that still wrote true would show up in
    // the check after the loop.
    for (const char* code : {"ts:SetVisible(nil)", "ts:SetVisible('yes')", "ts:SetVisible()"})
    {
        std::string error = Fails(code);
        EXPECT_NE(error.find("bad argument #1 to 'SetVisible' (boolean expected"), std::string::npos)
            << code << ": " << error;
    }
    EXPECT_FALSE(Text()->visible);
    ASSERT_EQ(Run("ts:SetVisible(true) Record(table.concat(ts:GetAllMembers(), ','))"), "");
    EXPECT_TRUE(Text()->visible);
    EXPECT_EQ(TakeRecords(), (Records{"Text,Colour,Visible"}));
}

TEST_F(TextSpriteScript, EveryMethodChecksItsReference)
{
    // The names are listed by hand, so a new method is covered only once it is added here.
    const char* const methods[] = {"GetAllMembers", "SetText",  "GetText",    "SetColour",  "SetColor",
                                   "GetColour",     "GetColor", "SetVisible", "GetVisible", "IsVisible"};
    for (const char* method : methods)
    {
        // The dot call puts 'x' in the place of the reference, so each method has to reject it by
        // type before doing anything else.
        std::string error = Fails(std::string("ts.") + method + "('x')");
        EXPECT_NE(error.find("TextSprite expected, got string"), std::string::npos)
            << method << ": " << error;
    }
    owner.Get().RemoveComponent(Components::TextSprite);
    EXPECT_EQ(Run("ts:SetText('still here')"), "");
    Frame(1.0 / 60.0);
    for (const char* method : methods)
    {
        // SetVisible is given the number 1 here, which it would normally refuse. The null
        // component error is still expected, so the reference is checked before the arguments.
        std::string error = Fails(std::string("ts:") + method + "(1, 0, 0)");
        EXPECT_NE(error.find("TextSprite component is null"), std::string::npos) << method << ": " << error;
    }
}

} // namespace
