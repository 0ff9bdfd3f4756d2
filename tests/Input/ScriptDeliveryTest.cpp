// Delivery of the frame's events to script handlers, with real scripts in a live Lua state.
#include "Lua/ScriptWorld.h"
#include "Support/InputEvents.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Input::InputEvent;
using namespace TestSupport::Events;
using Records = std::vector<std::string>;

std::string InputScript(const std::string& name)
{
    return std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Input/Scripts/" + name;
}

// The script world with the input system's update ahead of the Lua update, as in the game.
class ScriptDelivery : public LuaTests::ScriptWorld
{
public:
    // Delivery starts the handlers' coroutines and the Lua update runs them, so with this order a
    // handler runs in the same frame as its event. Many of the expected records depend on that.
    ScriptDelivery() { game.systems.insert(game.systems.begin(), &game.input); }
    // Deletes the paths of events that a test left queued; this body runs before the base class is
    // destroyed, so game still exists.
    ~ScriptDelivery() override { game.input.DrainFrameQueue(); }

    GameObjectHandle AddInputScript(Space& space, const std::string& file, const std::string& label)
    {
        // The object reaches Lua through the temporary global __ref, which the same chunk clears
        // again. Label is set before the script file, so that the script finds it when it first
        // runs. The label is pasted between single quotes and must not contain one itself.
        // Handlers connect only once the script has run, hence the extra Frame in the tests before
        // they send events.
        GameObjectHandle object = AddScriptObject(space);
        PushScriptReference(object);
        lua_setglobal(L, "__ref");
        Run("__ref:SetVariables({Label = '" + label + "'}) __ref = nil");
        EXPECT_TRUE(Script(object)->SetScriptFile(L, InputScript(file).c_str())) << file;
        return object;
    }

    // One frame with these events in the frame queue, drained afterwards as the main loop does.
    void FrameWith(const std::vector<InputEvent>& events)
    {
        game.input.frame.Clear();
        for (const InputEvent& event : events)
            game.input.frame.Push(event);
        Frame(1.0 / 60.0);
        // The drain deletes the path strings, so each path must come from new. The caller's vector
        // is left with pointers to deleted strings and must not be sent a second time.
        game.input.DrainFrameQueue();
    }

    // How Lua writes the float that a script receives.
    std::string Float(float value)
    {
        lua_pushnumber(L, value);
        // luaL_tolstring pushes the text on top of the number, which makes two values to pop. The
        // text is copied into the std::string first, because Lua guarantees the pointer only while
        // the value is on the stack. Float(10) gives "float:10.0".
        std::string text = "float:" + std::string(luaL_tolstring(L, -1, nullptr));
        lua_pop(L, 2);
        return text;
    }

    // "world x, world y" of a client pixel, as the handlers receive them.
    std::string World(int32_t x, int32_t y)
    {
        // Uses the game's own conversion, so the test checks that handlers receive its result, not
        // whether the projection itself is right.
        vec2 world = game.graphics.ScreenToWorld({static_cast<float>(x), static_cast<float>(y)});
        return Float(world.x) + " " + Float(world.y);
    }
};

TEST_F(ScriptDelivery, HandlerArgumentsPerEventType)
{
    AddInputScript(root(), "Recorder.lua", "r");
    Frame(1.0 / 60.0); // the script runs and connects
    TestSupport::LogCapture log;
    FrameWith({Make(Input::Quit),
               Flag(Input::Activate, true),
               Flag(Input::Activate, false),
               Make(Input::Minimize),
               Make(Input::Close),
               Make(Input::SizeChanged, 1024, 768),
               Make(Input::KeyDown, 0x41),
               Make(Input::KeyUp, 0x37),
               Make(Input::KeyDown, 0x70),
               Make(Input::KeyDown, 0x25),
               Make(Input::KeyDown, 0xA0),
               Make(Input::KeyDown, 0x20),
               Make(Input::Char, 0x61),
               Make(Input::Char, 0x20AC),
               Make(Input::MouseMove, 10, -20),
               Mouse(Input::MouseDown, 3, 4, 1),
               Mouse(Input::MouseUp, 5, 6, 3),
               Flag(Input::MouseWheel, true),
               Flag(Input::MouseWheel, false),
               Dropped(new std::string("Levels/Arena.lvl"), 7, 8),
               Dropped(nullptr, 1, 1),
               Make(Input::None)});
    // The 22 events give 21 records, as None reaches no handler. Codes arrive as one-byte strings:
    // 0x41 is "A", 0x70 is "p" although it is also the code of F1, and Char 0x20AC keeps only its
    // low byte 0xAC. Mouse buttons pass the world position, the button and then the client pixel.
    // The wheel's true and false become 1.0 and -1.0. A drop without a path still calls the
    // handler, with no arguments.
    Records expected = {
        "r Quit()",
        "r Activate(boolean:true)",
        "r Activate(boolean:false)",
        "r Minimize()",
        "r Close()",
        "r SizeChanged(integer:1024 integer:768)",
        "r KeyDown(string:A)",
        "r KeyUp(string:7)",
        "r KeyDown(string:p)",
        "r KeyDown(string:%)",
        "r KeyDown(string:\xA0)",
        "r KeyDown(string: )",
        "r Char(string:a)",
        "r Char(string:\xAC)",
        "r MouseMove(" + World(10, -20) + " float:10.0 float:-20.0)",
        "r MouseDown(" + World(3, 4) + " float:1.0 float:3.0 float:4.0)",
        "r MouseUp(" + World(5, 6) + " float:3.0 float:5.0 float:6.0)",
        "r MouseWheel(float:1.0)",
        "r MouseWheel(float:-1.0)",
        "r FileDropped(string:Levels/Arena.lvl " + World(7, 8) + " float:7.0 float:8.0)",
        "r FileDropped()",
    };
    EXPECT_EQ(TakeRecords(), expected);
    EXPECT_EQ(log.Count("Input", Debug::Level::Error, "File Drag-Drop event has no filename!"), 1u);
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is left as found";
}

TEST_F(ScriptDelivery, HandlersStartEventByEventAcrossScripts)
{
    AddInputScript(root(), "LookUp.lua", "one");
    AddInputScript(root(), "LookUp.lua", "two");
    Frame(1.0 / 60.0);
    // The look-up records show the event type, 5 for KeyDown and 6 for KeyUp. All four look-ups
    // come before the first handler runs.
    FrameWith({Make(Input::KeyDown, 0x41), Make(Input::KeyUp, 0x41)});
    // Handlers are found (and their coroutines started) event by event, scripts in store order; the
    // coroutines then run in the Lua update, script by script.
    EXPECT_EQ(TakeRecords(),
              (Records{"one looked up 5", "two looked up 5", "one looked up 6", "two looked up 6",
                       "one ran KeyDown A", "one ran KeyUp A", "two ran KeyDown A", "two ran KeyUp A"}));
}

TEST_F(ScriptDelivery, PausedSpaceMissesTheFrameForGood)
{
    Space* paused = root().CreateChildSpace();
    AddInputScript(*paused, "Recorder.lua", "paused");
    AddInputScript(root(), "Recorder.lua", "root");
    Frame(1.0 / 60.0);
    // Paused only after the frame in which the script connected, so the missing record is due to
    // the pause and not to a missing handler.
    paused->paused = true;
    FrameWith({Make(Input::KeyDown, 0x41)});
    paused->paused = false;
    // An empty frame after the pause: an event that had been kept back for the space would show up
    // here.
    FrameWith({});
    EXPECT_EQ(TakeRecords(), (Records{"root KeyDown(string:A)"}));
}

TEST_F(ScriptDelivery, HandlerConnectedDuringTheFrameGetsTheNextFrame)
{
    AddInputScript(root(), "LateConnect.lua", "late");
    // Delivery precedes the Lua update, so key A finds no handler yet, and it is not kept for
    // later. Only B, one frame on, is recorded.
    FrameWith({Make(Input::KeyDown, 0x41)}); // the script connects in this frame's Lua update
    FrameWith({Make(Input::KeyDown, 0x42)});
    EXPECT_EQ(TakeRecords(), (Records{"connecting", "KeyDown B"}));
}

TEST_F(ScriptDelivery, CloseHandlerInAnUnpausedSpaceWithdrawsTheCloseRequest)
{
    Space* child = root().CreateChildSpace();
    AddInputScript(*child, "CloseHandler.lua", "child");
    AddInputScript(root(), "LookUp.lua", "root"); // handlers, but none for Close
    Frame(1.0 / 60.0);
    // Discards what the connecting frame recorded, so that the counts below cover one case each.
    TakeRecords();

    const std::pair<bool, bool> cases[] = {{false, false}, {true, true}}; // child paused, request stands
    for (const auto& [childPaused, closeStands] : cases)
    {
        child->paused = childPaused;
        // Raised anew for each case, so the second does not inherit the withdrawal from the first.
        game.input.closeRequested = true; // as event processing raises it
        FrameWith({Make(Input::Close)});
        // A look-up alone withdraws nothing: the root looks for a Close handler in both cases and
        // has none. Only the child's handler does, and only while its space is not paused.
        EXPECT_EQ(game.input.closeRequested, closeStands) << "child paused: " << childPaused;
        Records ran = TakeRecords();
        EXPECT_EQ(ran.size(), childPaused ? 1u : 2u)
            << "the root's look-up, and the child's handler when it runs";
    }
}

TEST_F(ScriptDelivery, NoHandlerNoWithdrawalAndOtherEntriesSkipped)
{
    AddInputScript(root(), "NotHandlers.lua", "x");
    AddScriptObject(root()); // a Script component without a script or environment
    Frame(1.0 / 60.0);
    // Capturing starts after the connecting frame, so the check for an empty log concerns the
    // delivery frame alone.
    TestSupport::LogCapture log;
    game.input.closeRequested = true;
    FrameWith({Make(Input::Close), Make(Input::KeyDown, 0x41)});
    EXPECT_TRUE(game.input.closeRequested) << "no handler: the run ends after the updates";
    EXPECT_TRUE(TakeRecords().empty());
    EXPECT_TRUE(log.Lines().empty()) << "skipped without a message";
}
} // namespace

TEST_F(ScriptDelivery, LuaErrorsDuringDeliveryAreLoggedAndTheGameGoesOn)
{
    // Added first and so looked up first: its error on KeyDown ends the delivery of that event
    // before script two gets its turn.
    AddInputScript(root(), "FailingLookUp.lua", "one");
    AddInputScript(root(), "Recorder.lua", "two");
    Frame(1.0 / 60.0);
    TakeRecords();
    {
        // The block ends this capture before the second one starts, so the messages of the two
        // failures are checked separately.
        TestSupport::LogCapture log;
        FrameWith({Make(Input::KeyDown, 0x41), Make(Input::KeyUp, 0x42)});
        // The failed event reaches no one; the next one reaches both.
        EXPECT_EQ(TakeRecords(), (Records{"one ran KeyUp B", "two KeyUp(string:B)"}));
        EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Lua error in input delivery: "), 1u);
        EXPECT_TRUE(log.Contains("LuaSystem", Debug::Level::Error, "one look-up failed"));
        EXPECT_TRUE(log.Contains("LuaSystem", Debug::Level::Error, "stack traceback"));
    }

    AddInputScript(root(), "FailingGlobals.lua", "three");
    Frame(1.0 / 60.0);
    TestSupport::LogCapture log;
    // Script three cannot be served, but its error must not cost one and two their KeyUp.
    FrameWith({Make(Input::KeyUp, 0x43)});
    EXPECT_TRUE(log.Contains("LuaSystem", Debug::Level::Error, "no global __inputFuncs"));
    EXPECT_EQ(TakeRecords(), (Records{"one ran KeyUp C", "two KeyUp(string:C)"}));
}

TEST_F(ScriptDelivery, FailingFinalizersDuringTheEnginesPushesAreLogged)
{
    AddInputScript(root(), "FailingFinalizers.lua", "f");
    Frame(1.0 / 60.0);
    TestSupport::LogCapture log;
    // Fifty paths of 4096 characters, about 200 KB, give Lua's collector reason to work while the
    // engine pushes the arguments, so that failing finalizers can run in the middle of delivery.
    std::vector<std::string> paths(50, std::string(4096, 'p'));
    std::vector<InputEvent> events;
    for (std::string& path : paths)
        events.push_back(Dropped(new std::string(path), 1, 2));
    FrameWith(events);
    // Further frames without events show that the game goes on after the errors.
    Frames(3, 1.0 / 60.0);
    EXPECT_TRUE(log.Contains("LuaSystem", Debug::Level::Error, "Lua error in input delivery: "));
    EXPECT_TRUE(log.Contains("LuaSystem", Debug::Level::Error, "finalizer failed"));
    // Some handlers must still have run, so the errors did not stop delivery altogether.
    EXPECT_FALSE(TakeRecords().empty());
}
