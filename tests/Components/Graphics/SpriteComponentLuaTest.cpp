/*
 * Checks the Sprite script type by running Lua code on a live state and comparing what the script
 * records, the error text it gives and the fields of the component behind it. The first fixtures
 * work on one sprite, held by the global `sp`, with image paths relative to the sprite fixture
 * folder. Many tests follow a failed call with a look at the component, because a refused argument
 * must not leave a half-made change. The last fixture loads a level file instead, where the same
 * setters are reached through table keys, and includes a text sprite.
 */
#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Lua/ScriptWorld.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Components::Graphics::SpriteComponent;
using Components::Graphics::TextSpriteComponent;
using Graphics::UVRect;
using TestSupport::LogCapture;
using Records = std::vector<std::string>;

// The macro must expand to a string literal, since the two parts are joined by the compiler.
const char* const kFixtureData = QS_SOURCE_DIR "/tests/Fixtures/Sprites/Data";

using SpriteRegistration = LuaTests::ScriptWorld;

TEST_F(SpriteRegistration, GraphicsSystemRegistersTheSpriteTypes)
{
    game.graphics.RegisterLua(game.lua);
    for (const char* type : {"Sprite", "TextSprite"})
    {
        luaL_getmetatable(L, type);
        ASSERT_TRUE(lua_istable(L, -1)) << type;
        lua_getfield(L, -1, "SetColour");
        EXPECT_TRUE(lua_iscfunction(L, -1)) << type;
        lua_getfield(L, -2, "__index");
        // Three values are on the stack here: `__index` at -1, the SetColour function at -2 and
        // the metatable at -3. All three are popped, so the next type starts from the same stack.
        EXPECT_TRUE(lua_rawequal(L, -1, -3)) << "__index is the metatable itself";
        lua_pop(L, 3);
    }
}

// A live Lua state with the "Sprite" type, working in the sprite fixture folder, and a sprite reachable
// from scripts as the global `sp`.
class SpriteScript : public LuaTests::ScriptWorld
{
protected:
    // The type is registered before the reference to it is pushed. The members are initialized
    // before this body runs, so the working directory is already the fixture folder.
    SpriteScript()
    {
        SpriteComponent::RegisterLua(L);
        owner = root().GetObjectFactory().Create();
        owner.Get().AddComponent(Components::Sprite);
        SetReference("sp", root(), owner);
    }

    void SetReference(const char* global, Space& space, const GameObjectHandle& object)
    {
        Lua::PushComponent(L, &space, Components::Sprite, object.Get().GetComponent(Components::Sprite));
        lua_setglobal(L, global);
    }

    // The lookup goes through the handle on each call, so a test holds no pointer into the store
    // from one script to the next.
    SpriteComponent* Sprite()
    {
        return root().GetStore<SpriteComponent>().Get(owner.Get().GetComponent(Components::Sprite));
    }

    // The error of the code, which must fail.
    std::string Fails(const std::string& code)
    {
        std::string error = Run(code);
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns a string. A call that wrongly succeeds gives "", and the
        // caller's search for the message then fails as well.
        EXPECT_NE(error, "") << code;
        return error;
    }

    TestSupport::ScopedWorkingDirectory cwd{kFixtureData};
    GameObjectHandle owner;
};

TEST_F(SpriteScript, NewSpriteHasNoFramesAndTheWholeImageAsRectangle)
{
    // `select('#', ...)` counts the returned values, so a GetFrames without frames returns nothing
    // at all, not a nil. The counts must be Lua integers, which print as "0", while the rectangle
    // holds floats and prints as "0.0".
    ASSERT_EQ(Run("Record(sp:NumFrames()) Record(sp:GetNumFrames()) Record(select('#', sp:GetFrames()))"
                  " Record(table.concat({sp:GetUV()}, ' ')) Record(math.type(sp:NumFrames()))"),
              "");
    EXPECT_EQ(TakeRecords(), (Records{"0", "0", "0", "0.0 0.0 1.0 1.0", "integer"}));
    EXPECT_EQ(Sprite()->frame, 0u);
    EXPECT_EQ(Sprite()->colour, (vec4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(Sprite()->visible);
}

TEST_F(SpriteScript, GetAllMembers)
{
    ASSERT_EQ(Run("Record(table.concat(sp:GetAllMembers(), ','))"), "");
    // The names come without their Set or Get prefix, and in this order, as the joined text is
    // compared whole.
    EXPECT_EQ(TakeRecords(), (Records{"Frames,UV,Colour,Visible"}));
}

TEST_F(SpriteScript, RectangleSetBeforeAnyFrameGoesToTheFirstFrame)
{
    // A sprite without frames already owns one rectangle. The first frame takes it over instead of
    // adding another, so there is still one rectangle after the load and it keeps the values set
    // earlier.
    ASSERT_EQ(Run("sp:SetUV(0, 0, 0.5, 0.5) sp:LoadFrame('Images/Red.png')"), "");
    ASSERT_EQ(Sprite()->frames.uvs.size(), 1u);
    EXPECT_EQ(Sprite()->frames.uvs[0], (UVRect{0.0f, 0.0f, 0.5f, 0.5f}));
    // SetFrames appends, despite its name: Red stays first and the count becomes 2. The new frame
    // gets the default rectangle.
    ASSERT_EQ(Run("sp:SetFrames('Images/Blue.png') Record(sp:NumFrames())"
                  " Record(table.concat({sp:GetFrames()}, ','))"),
              "");
    EXPECT_EQ(TakeRecords(), (Records{"2", "Images/Red.png,Images/Blue.png"}));
    ASSERT_EQ(Sprite()->frames.uvs.size(), 2u);
    EXPECT_EQ(Sprite()->frames.uvs[1], Graphics::kDefaultUVRect);
}

TEST_F(SpriteScript, LoadFrameAppendsEveryPathInOrder)
{
    ASSERT_EQ(Run("sp:LoadFrame('Images/Red.png', 'Images/Blue.png', 'Images/Red.png') sp:LoadFrame()"), "");
    ASSERT_EQ(Sprite()->frames.Count(), 3u);
    // Frames that name the same path share one bitmap, so Red at 0 and at 2 is the same pointer.
    EXPECT_EQ(Sprite()->frames.bitmaps[0], Sprite()->frames.bitmaps[2]) << "one bitmap for one path";
    EXPECT_NE(Sprite()->frames.bitmaps[0], Sprite()->frames.bitmaps[1]);

    // The frames before a bad argument stay.
    std::string error = Fails("sp:LoadFrame('Images/Blue.png', {}, 'Images/Red.png')");
    // Each path is loaded as soon as it is checked. Blue is added, which makes 3 into 4, the table
    // raises the error and the Red after it is not reached. An explicit nil counts as an argument
    // and is refused, whereas a call with no arguments adds nothing.
    EXPECT_NE(error.find("bad argument #2 to 'LoadFrame' (string expected, got table)"), std::string::npos)
        << error;
    EXPECT_EQ(Sprite()->frames.Count(), 4u);
    error = Fails("sp:SetFrames(nil)");
    EXPECT_NE(error.find("bad argument #1 to 'SetFrames' (string expected, got nil)"), std::string::npos)
        << error;
    EXPECT_EQ(Sprite()->frames.Count(), 4u);
}

TEST_F(SpriteScript, MissingImageGivesAFallbackFrame)
{
    LogCapture log;
    ASSERT_EQ(Run("sp:LoadFrame('Images/Missing.png', 42) Record(sp:NumFrames())"
                  " Record(table.concat({sp:GetFrames()}, ','))"),
              "");
    // A path that cannot be loaded still adds its frame, with a bitmap named "NULL", so frame
    // numbers in a script do not shift when an image is missing.
    EXPECT_EQ(TakeRecords(), (Records{"2", "NULL,NULL"}));
    EXPECT_TRUE(
        log.Contains("AssetManager", Debug::Level::Error, "Failed to load bitmap \"Images/Missing.png\""));
    EXPECT_TRUE(log.Contains("AssetManager", Debug::Level::Error, "Failed to load bitmap \"42\""))
        << "a number is taken as its text";
    EXPECT_EQ(log.Count("Components", Debug::Level::Error, ""), 0u);
}

TEST_F(SpriteScript, GetFramesReturnsEveryFrameBeyondTheDefaultStack)
{
    // Lua guarantees a C function 20 free stack slots by default, so returning 300 names requires
    // asking for more with `lua_checkstack`. Reading value 300 shows that the last one arrives
    // intact.
    ASSERT_EQ(Run("for i = 1, 300 do sp:LoadFrame('Images/Red.png') end Record(select('#', sp:GetFrames()))"
                  " Record(select(300, sp:GetFrames()))"),
              "");
    EXPECT_EQ(TakeRecords(), (Records{"300", "Images/Red.png"}));
}

TEST_F(SpriteScript, SetFrameCountsFromOneAndRefusesAnythingOutside)
{
    std::string error = Fails("sp:SetFrame(1)");
    EXPECT_NE(error.find("bad argument #1 to 'SetFrame' (Frame out of range)"), std::string::npos)
        << "without frames every index fails: " << error;
    ASSERT_EQ(Run("sp:LoadFrame('Images/Red.png', 'Images/Blue.png') sp:SetFrame(2)"), "");
    // Scripts count from 1 and the field counts from 0, so SetFrame(2) stores 1.
    EXPECT_EQ(Sprite()->frame, 1u);
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // The range must be checked on the full 64 bit value. 2^32 + 1 is a float with an exact
    // integer value, and cut to 32 bits it would become 1, a valid frame. Fractions, NaN and
    // infinity fail earlier, because they have no integer form.
    const Case cases[] = {
        {"sp:SetFrame(0)", "(Frame out of range)"},
        {"sp:SetFrame(3)", "(Frame out of range)"},
        {"sp:SetFrame(-1)", "(Frame out of range)"},
        {"sp:SetFrame(math.mininteger)", "(Frame out of range)"},
        {"sp:SetFrame(math.maxinteger)", "(Frame out of range)"},
        {"sp:SetFrame(2^32 + 1)", "(Frame out of range)"},
        {"sp:SetFrame(1.5)", "(number has no integer representation)"},
        {"sp:SetFrame(0/0)", "(number has no integer representation)"},
        {"sp:SetFrame(math.huge)", "(number has no integer representation)"},
        {"sp:SetFrame('one')", "(number expected, got string)"},
        {"sp:SetFrame()", "(number expected, got no value)"},
    };
    for (const Case& c : cases)
    {
        error = Fails(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << ": " << error;
    }
    EXPECT_EQ(Sprite()->frame, 1u) << "failed calls change nothing";
    // A float with a whole value is accepted, so 1.0 selects the first frame.
    ASSERT_EQ(Run("sp:SetFrame(1.0)"), "");
    EXPECT_EQ(Sprite()->frame, 0u);
}

TEST_F(SpriteScript, SetUVChangesTheCurrentFrameAndGetUVReadsTheFirst)
{
    ASSERT_EQ(
        Run("sp:LoadFrame('Images/Red.png', 'Images/Blue.png') sp:SetFrame(2) sp:SetUV(0.25, 0.5, 0.75, 1)"
            " Record(table.concat({sp:GetUV()}, ' '))"),
        "");
    // The two methods look at different frames once SetFrame has moved on: the new rectangle went
    // to index 1, while GetUV still answers with the untouched one at index 0.
    EXPECT_EQ(TakeRecords(), (Records{"0.0 0.0 1.0 1.0"}));
    EXPECT_EQ(Sprite()->frames.uvs[1], (UVRect{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Sprite()->frames.uvs[0], Graphics::kDefaultUVRect);
    // The three numbers given differ from the stored ones, so writing them before the missing
    // fourth was noticed would change the rectangle checked below.
    std::string error = Fails("sp:SetUV(0, 0, 1)");
    EXPECT_NE(error.find("bad argument #4 to 'SetUV' (number expected, got no value)"), std::string::npos)
        << error;
    EXPECT_EQ(Sprite()->frames.uvs[1], (UVRect{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(SpriteScript, SetFrameUVCountsFromZeroWithinTheRectangles)
{
    // This index counts from 0, unlike that of SetFrame, and its limit is the number of
    // rectangles, not of frames. A sprite without frames has one rectangle, so 0 is accepted and 1
    // is refused.
    std::string error = Fails("sp:SetFrameUV(1, 0, 0, 1, 1)");
    EXPECT_NE(error.find("bad argument #1 to 'SetFrameUV' (Sprite frame index out of range)"),
              std::string::npos)
        << error;
    ASSERT_EQ(Run("sp:SetFrameUV(0, 0.5, 0, 1, 0.5)"), "") << "without frames the single rectangle";
    EXPECT_EQ(Sprite()->frames.uvs[0], (UVRect{0.5f, 0.0f, 1.0f, 0.5f}));

    ASSERT_EQ(Run("sp:LoadFrame('Images/Red.png', 'Images/Blue.png') sp:SetFrameUV(1, 0, 0.5, 0.5, 1)"), "");
    EXPECT_EQ(Sprite()->frames.uvs[1], (UVRect{0.0f, 0.5f, 0.5f, 1.0f}));
    // The rectangle set before loading still belongs to frame 0, and writing to index 1 did not
    // touch it.
    EXPECT_EQ(Sprite()->frames.uvs[0], (UVRect{0.5f, 0.0f, 1.0f, 0.5f}));
    for (const char* code : {"sp:SetFrameUV(2, 0, 0, 1, 1)", "sp:SetFrameUV(-1, 0, 0, 1, 1)",
                             "sp:SetFrameUV(math.maxinteger, 0, 0, 1, 1)"})
    {
        error = Fails(code);
        EXPECT_NE(error.find("(Sprite frame index out of range)"), std::string::npos)
            << code << ": " << error;
    }
    error = Fails("sp:SetFrameUV(0/0, 0, 0, 1, 1)");
    EXPECT_NE(error.find("(number has no integer representation)"), std::string::npos) << error;
    // The index is argument #1 and the rectangle takes #2 to #5, so with three of its four numbers
    // given the error names #5.
    error = Fails("sp:SetFrameUV(0, 0, 0, 1)");
    EXPECT_NE(error.find("bad argument #5 to 'SetFrameUV' (number expected, got no value)"),
              std::string::npos)
        << error;
    EXPECT_EQ(Sprite()->frames.uvs[0], (UVRect{0.5f, 0.0f, 1.0f, 0.5f})) << "failed calls change nothing";
}

TEST_F(SpriteScript, ColourWithoutAlphaGivesOne)
{
    ASSERT_EQ(Run("sp:SetColour(0.25, 0.5, 0.75, 0.5) Record(table.concat({sp:GetColour()}, ' '))"), "");
    EXPECT_EQ(TakeRecords(), (Records{"0.25 0.5 0.75 0.5"}));
    // A missing alpha means 1, not the alpha set before: the 0.5 of the previous call is gone. An
    // explicit nil does the same, while a value of another type, such as the table below, is an
    // error.
    ASSERT_EQ(Run("sp:SetColor(1, 0, 0) Record(table.concat({sp:GetColor()}, ' '))"), "");
    EXPECT_EQ(TakeRecords(), (Records{"1.0 0.0 0.0 1.0"}));
    ASSERT_EQ(Run("sp:SetColour(0, 0, 1, nil)"), "");
    EXPECT_EQ(Sprite()->colour, (vec4{0.0f, 0.0f, 1.0f, 1.0f}));
    std::string error = Fails("sp:SetColour(1, 'x', 0)");
    EXPECT_NE(error.find("bad argument #2 to 'SetColour' (number expected, got string)"), std::string::npos)
        << error;
    error = Fails("sp:SetColour(1, 0, 0, {})");
    EXPECT_NE(error.find("bad argument #4 to 'SetColour' (number expected, got table)"), std::string::npos)
        << error;
    EXPECT_EQ(Sprite()->colour, (vec4{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(SpriteScript, Visibility)
{
    ASSERT_EQ(Run("sp:SetVisible(false) Record(sp:GetVisible()) Record(sp:IsVisible())"), "");
    EXPECT_EQ(TakeRecords(), (Records{"false", "false"}));
    EXPECT_FALSE(Sprite()->visible);
    // Lua's notion of truth is not applied: 1 would count as true and nil as false in a condition,
    // yet both are refused. The sprite stays hidden after all three calls.
    for (const char* code : {"sp:SetVisible(nil)", "sp:SetVisible(1)", "sp:SetVisible()"})
    {
        std::string error = Fails(code);
        EXPECT_NE(error.find("bad argument #1 to 'SetVisible' (boolean expected"), std::string::npos)
            << code << ": " << error;
    }
    EXPECT_FALSE(Sprite()->visible);
    ASSERT_EQ(Run("sp:SetVisible(true)"), "");
    EXPECT_TRUE(Sprite()->visible);
}

TEST_F(SpriteScript, EveryMethodChecksItsReference)
{
    const char* const methods[] = {"GetAllMembers", "LoadFrame",  "SetFrames", "GetFrames",    "SetUV",
                                   "GetUV",         "SetFrameUV", "NumFrames", "GetNumFrames", "SetFrame",
                                   "SetColour",     "SetColor",   "GetColour", "GetColor",     "SetVisible",
                                   "GetVisible",    "IsVisible"};
    for (const char* method : methods)
    {
        // The dot call passes 5 in the place of the sprite, which each method must refuse before
        // it does anything else.
        std::string error = Fails(std::string("sp.") + method + "(5)");
        EXPECT_NE(error.find("Sprite expected, got number"), std::string::npos) << method << ": " << error;
    }

    // A removed sprite answers until the sweep, then every method says it is gone.
    owner.Get().RemoveComponent(Components::Sprite);
    EXPECT_EQ(Run("sp:SetColour(0, 1, 0) sp:LoadFrame('Images/Red.png')"), "");
    Frame(1.0 / 60.0);
    for (const char* method : methods)
    {
        // The reference must be checked before the other arguments. SetVisible, for one, gets the
        // number 1 here, which would raise its boolean error if the arguments came first.
        std::string error = Fails(std::string("sp:") + method + "(1, 0, 0, 1, 1)");
        EXPECT_NE(error.find("Sprite component is null"), std::string::npos) << method << ": " << error;
    }
}

// The level loader reaches the same methods: a string names the sprite's image; table keys call "Set" +
// key.
class SpriteLevel : public LuaTests::ScriptWorld
{
protected:
    // Registration goes through the graphics system because the level also holds a text sprite.
    SpriteLevel() { game.graphics.RegisterLua(game.lua); }

    // Returns the first object with the name, or null when there is none.
    GameObject* Find(const std::string& name)
    {
        for (GameObject& object : root().GetObjectFactory().Objects())
        {
            if (object.name == name)
                return &object;
        }
        return nullptr;
    }
    // An unknown name gives null instead of a crash, so the test can report it with an ASSERT
    // before using the sprite.
    SpriteComponent* SpriteOf(const std::string& name)
    {
        GameObject* object = Find(name);
        return object == nullptr
                   ? nullptr
                   : root().GetStore<SpriteComponent>().Get(object->GetComponent(Components::Sprite));
    }

    TestSupport::ScopedWorkingDirectory cwd{kFixtureData};
};

TEST_F(SpriteLevel, ShortAndLongFormsOfALevelFile)
{
    LogCapture log;
    root().levelPath = "Levels/Sprites.lvl";
    ASSERT_TRUE(root().LoadLevel(game));

    SpriteComponent* shortForm = SpriteOf("Short");
    ASSERT_NE(shortForm, nullptr);
    ASSERT_EQ(shortForm->frames.Count(), 1u);
    EXPECT_EQ(shortForm->frames.bitmaps[0]->name, "Images/Red.png");
    EXPECT_EQ(shortForm->frames.bitmaps[0]->width, 2u);
    EXPECT_TRUE(Find("Short")->HasComponent(Components::Transform));

    // A table gives its keys in no fixed order, so the rectangle may be set before or after the
    // image is loaded. Both orders end the same way: without frames it goes to the rectangle that
    // the first frame takes over, and with one frame that frame is the current one.
    SpriteComponent* longForm = SpriteOf("Long");
    ASSERT_NE(longForm, nullptr);
    ASSERT_EQ(longForm->frames.Count(), 1u);
    EXPECT_EQ(longForm->frames.bitmaps[0]->name, "Images/Blue.png");
    EXPECT_EQ(longForm->frames.uvs[0], (UVRect{0.0f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(longForm->colour, (vec4{1.0f, 1.0f, 1.0f, 0.5f}));
    EXPECT_FALSE(longForm->visible);

    GameObject* label = Find("Label");
    ASSERT_NE(label, nullptr);
    auto* text = root().GetStore<TextSpriteComponent>().Get(label->GetComponent(Components::TextSprite));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Hi");
    EXPECT_EQ(text->colour, (vec4{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(text->visible);

    SpriteComponent* number = SpriteOf("Number");
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->frames.Count(), 1u);
    EXPECT_EQ(number->frames.bitmaps[0]->name, "NULL") << "the file \"42\" does not exist";
    // Exactly one failure is logged, for the number taken as a path, so the other images in the
    // level were found.
    EXPECT_EQ(log.Count("AssetManager", Debug::Level::Error, "Failed to load bitmap"), 1u);
}
} // namespace
