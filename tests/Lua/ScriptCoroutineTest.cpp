// The per-space coroutine update, run with real scripts in Script components of real spaces.
#include "Components/SortScriptsByPriority.h"
#include "Lua/ScriptWorld.h"
#include "Support/LogCapture.h"
#include "Support/ProfileScopes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using LuaTests::ScriptWorld;
using Records = std::vector<std::string>;

class ScriptCoroutines : public ScriptWorld
{
};
} // namespace

// wait() and wait(n) across frames of given lengths, with a time scale and with paused frames.
// Records read "frame:waited:space time:clock" (times in seconds; the clock starts at 100).
TEST_F(ScriptCoroutines, WaitsAcrossFrames)
{
    struct Case
    {
        const char* name;
        const char* variables;
        double frameTime;
        double timeScale;
        std::set<int> pausedFrames;
        int frames;
        Records expected;
    } cases[] = {
        // The first frame runs the chunk up to its wait; nil waits as 0 and resumes every next frame.
        {"nil", "{}", 0.25, 1.0, {}, 3, {"2:0.25:0.5:100.5", "3:0.25:0.75:100.75"}},
        // 0.5 s in 0.25 s frames: two frames' worth of space time each.
        {"half second", "{Seconds = 0.5}", 0.25, 1.0, {}, 5, {"3:0.5:0.75:100.75", "5:0.5:1.25:101.25"}},
        // Not above the next frame's dt: resumes at the next frame with the whole dt as time waited.
        {"short", "{Seconds = 0.1}", 0.25, 1.0, {}, 3, {"2:0.25:0.5:100.5", "3:0.25:0.75:100.75"}},
        // A numeric string is a number.
        {"string", "{Seconds = '0.5'}", 0.25, 1.0, {}, 3, {"3:0.5:0.75:100.75"}},
        // Half speed: 0.25 s frames give 0.125 s of space time.
        {"time scale", "{Seconds = 0.25}", 0.25, 0.5, {}, 5, {"3:0.25:0.375:100.75", "5:0.25:0.625:101.25"}},
        // Time scale 0 holds every positive wait, while a zero wait resumes every frame.
        {"scale 0 positive", "{Seconds = 0.01}", 0.25, 0.0, {}, 6, {}},
        {"scale 0 zero", "{Seconds = 0}", 0.25, 0.0, {}, 3, {"2:0:0:100.5", "3:0:0:100.75"}},
        // A paused space neither runs nor accumulates waited time.
        {"paused", "{Seconds = 0.5}", 0.25, 1.0, {2, 3}, 5, {"5:0.5:0.75:101.25"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Space* space = root().CreateChildSpace();
        space->timeScale = c.timeScale;
        GameObjectHandle object = AddScript(*space, "Wait.lua", c.variables);
        for (int i = 1; i <= c.frames; ++i)
        {
            space->paused = c.pausedFrames.count(frame + 1) > 0;
            Frame(c.frameTime);
        }
        frame = 0;
        now = 100.0;
        EXPECT_EQ(TakeRecords(), c.expected);
        EXPECT_EQ(Script(object)->coroutines.size(), 1u);
        space->DestroyNow(game);
    }
}

TEST_F(ScriptCoroutines, WaitWithoutArgumentReturnsTheFramesDt)
{
    AddScript(root(), "WaitNone.lua");
    Frame(0.25);
    Frame(0.5);
    Frame(0.125);
    EXPECT_EQ(TakeRecords(), (Records{"2:0.5", "3:0.125"}));
}

TEST_F(ScriptCoroutines, ComponentsRunInPriorityOrderHighestFirst)
{
    struct Case
    {
        const char* name;
        std::vector<int> priorities; // in creation (store) order, labelled a, b, c, ...
        std::string order;           // per frame
    } cases[] = {
        {"5 then 10", {5, 10}, "ba"},
        {"equal keep store order", {0, 0, 0}, "abc"},
        {"mixed", {5, 10, 5, -1, 10}, "beacd"},
        {"negative", {-5, -10, 0}, "cab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Space* space = root().CreateChildSpace();
        std::vector<GameObjectHandle> objects;
        for (size_t i = 0; i < c.priorities.size(); ++i)
        {
            std::string label(1, static_cast<char>('a' + i));
            objects.push_back(AddScript(*space, "Label.lua", "{Label = '" + label + "'}"));
            Script(objects.back())->priority = c.priorities[i];
        }
        for (int f = 0; f < 3; ++f)
        {
            Frame(0.016);
            std::string order;
            for (const std::string& label : TakeRecords())
                order += label;
            EXPECT_EQ(order, c.order) << "frame " << f;
        }
        // Handles still name their own components after the sort.
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(Script(objects[i])->priority, c.priorities[i]);
        space->DestroyNow(game);
    }
}

TEST_F(ScriptCoroutines, PrioritySetByAScriptTakesEffectFromTheNextFrame)
{
    AddScript(root(), "SetOwnPriority.lua", "{Label = 'low', Priority = 1}");
    AddScript(root(), "SetOwnPriority.lua", "{Label = 'high', Priority = 7}");
    Frame(0.016);
    EXPECT_EQ(TakeRecords(), (Records{"low", "high"}));
    Frame(0.016);
    EXPECT_EQ(TakeRecords(), (Records{"high", "low"}));
}

TEST_F(ScriptCoroutines, SortKeepsEveryHandleOnItsComponent)
{
    std::vector<GameObjectHandle> objects;
    int priorities[] = {3, 9, 3, 1, 9, 0, 12};
    for (int priority : priorities)
    {
        objects.push_back(AddScriptObject(root()));
        Script(objects.back())->priority = priority;
    }
    auto& store = root().GetStore<Components::ScriptComponent>();
    Lua::SortScriptsByPriority(store);
    std::vector<int> sorted;
    for (uint32_t i = 0; i < store.Count(); ++i)
        sorted.push_back(store[i].priority);
    EXPECT_EQ(sorted, (std::vector<int>{12, 9, 9, 3, 3, 1, 0}));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Components::ScriptComponent* component = Script(objects[i]);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->priority, priorities[i]);
        EXPECT_EQ(component->owner, objects[i]);
    }
}

TEST_F(ScriptCoroutines, SpawnedFunctionRunsInTheSamePassAndTheMainWaitIsKept)
{
    GameObjectHandle object = AddScript(root(), "Spawn.lua");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"1 main before wait", "1 spawned one 2"}));
    EXPECT_EQ(Script(object)->coroutines.size(), 2u);
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"2 spawned again"}));
    EXPECT_EQ(Script(object)->coroutines.size(), 1u); // the spawned function returned
    Frames(2, 0.25);
    EXPECT_EQ(TakeRecords(), Records{});
    Frame(0.25); // 1 s of space time since the wait began
    EXPECT_EQ(TakeRecords(), (Records{"5 main after wait"}));
    EXPECT_TRUE(Script(object)->coroutines.empty());
}

// The store of Script components and the running coroutine's own list both grow (and move) during
// the resume; the record is written where it lies afterwards. Run under the sanitizer build too.
TEST_F(ScriptCoroutines, GrowthDuringResumeKeepsTheWait)
{
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(
        L,
        [](lua_State* state) -> int
        {
            auto* world = static_cast<ScriptCoroutines*>(lua_touserdata(state, lua_upvalueindex(1)));
            world->AddScriptObject(world->root());
            return 0;
        },
        1);
    lua_setglobal(L, "CreateScriptObject");

    GameObjectHandle object = AddScript(root(), "Grow.lua", "{Count = 200}");
    Frame(0.25);
    EXPECT_EQ(root().GetStore<Components::ScriptComponent>().Count(), 201u);
    // The main chunk waits 0.5 s; its 200 spawned coroutines ran in the same pass and each waits.
    Components::ScriptComponent* component = Script(object);
    ASSERT_EQ(component->coroutines.size(), 201u);
    EXPECT_EQ(component->coroutines[0].waitTime, 0.5);
    EXPECT_EQ(component->coroutines[0].elapsed, 0.0);
    Frame(0.25);
    EXPECT_EQ(Script(object)->coroutines.size(), 1u);
    EXPECT_EQ(TakeRecords(), Records{});
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"3 grown 0.5"}));
}

TEST_F(ScriptCoroutines, AnErrorEndsOnlyThatCoroutineAndIsLoggedWithATraceback)
{
    TestSupport::LogCapture log;
    GameObjectHandle failing = AddScript(root(), "Errors.lua");
    AddScript(root(), "Label.lua", "{Label = 'other'}");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"1 sibling", "other"}));
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"2 before failure", "2 sibling", "other"}));
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"3 sibling", "other"}));

    std::string message;
    for (const TestSupport::LogLine& line : log.Lines())
    {
        if (line.category == "LuaSystem" && line.level == Debug::Level::Error)
            message += line.message;
    }
    EXPECT_EQ(message.rfind("Lua error in component coroutine: ", 0), 0u) << message;
    EXPECT_NE(message.find("Errors.lua:9: main failure\nstack traceback:"), std::string::npos) << message;
    EXPECT_NE(message.find("in local 'explode'"), std::string::npos) << message;
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Lua error in component coroutine"), 1u);
    EXPECT_EQ(Script(failing)->coroutines.size(), 1u); // the sibling
}

TEST_F(ScriptCoroutines, AStrayYieldEndsTheCoroutine)
{
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScript(root(), "Yield.lua");
    Frames(2, 0.25);
    EXPECT_EQ(TakeRecords(), Records{});
    EXPECT_TRUE(Script(object)->coroutines.empty());
    EXPECT_EQ(
        log.Count(
            "LuaSystem", Debug::Level::Error,
            "Lua error in component coroutine: Cannot yield from outside a coroutine\nstack traceback:"),
        1u);
}

// A script that replaces its own script from inside its coroutine: the old coroutine's thread lives until
// its resume returns (the script forces collections), nothing is written into or removed from the new
// list, and no reference is released twice. Run under the sanitizer build too.
TEST_F(ScriptCoroutines, SelfReplacingScript)
{
    struct Case
    {
        const char* ending;
        Records secondFrame;
    } cases[] = {
        {"wait", {"replacing", "old continues true"}},
        {"error", {"replacing", "old continues true"}},
        {"return", {"replacing", "old continues true"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ending);
        TestSupport::LogCapture log;
        Space* space = root().CreateChildSpace();
        GameObjectHandle object = AddScript(*space, "SelfReplace.lua",
                                            std::string("{Ending = '") + c.ending + "', Replacement = '" +
                                                LuaTests::ScriptPath("Replacement.lua") + "'}");
        Frame(0.25);
        EXPECT_EQ(TakeRecords(), Records{});
        Frame(0.25);
        EXPECT_EQ(TakeRecords(), c.secondFrame);
        EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Warning, "Replacing existing script component"), 1u);
        Components::ScriptComponent* component = Script(object);
        ASSERT_EQ(component->coroutines.size(), 1u); // the replacement's main chunk, not yet run
        EXPECT_EQ(component->coroutines[0].waitTime, 0.0);
        EXPECT_EQ(component->source, LuaTests::ScriptPath("Replacement.lua"));
        int32_t replacementRef = component->coroutines[0].threadRef.Get();
        lua_rawgeti(L, LUA_REGISTRYINDEX, replacementRef);
        EXPECT_TRUE(lua_isthread(L, -1));
        lua_pop(L, 1);

        Frame(0.25);
        EXPECT_EQ(TakeRecords(), (Records{"3 replacement runs"}));
        Frame(0.25);
        EXPECT_EQ(TakeRecords(), (Records{"4 replacement resumed"}));
        EXPECT_TRUE(Script(object)->coroutines.empty());
        Run("collectgarbage()");
        space->DestroyNow(game);
        frame = 0;
    }
}

TEST_F(ScriptCoroutines, ARemovedComponentRunsUntilTheSweepReleasesIt)
{
    GameObjectHandle object = AddScript(root(), "Label.lua", "{Label = 'x'}");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"x"}));
    Components::ScriptComponent* component = Script(object);
    int32_t threadRef = component->coroutines[0].threadRef.Get();
    int32_t envRef = component->envRef.Get();
    int32_t varsRef = component->varsRef.Get();
    ASSERT_GT(threadRef, 0);
    ASSERT_GT(envRef, 0);
    ASSERT_GT(varsRef, 0);

    // Removed during the frame: its coroutine still runs in that frame's update, then the sweep releases
    // its references and deletes it.
    Handle handle = object.Get().GetComponent(Components::Script);
    object.Get().RemoveComponent(Components::Script);
    auto& store = root().GetStore<Components::ScriptComponent>();
    ASSERT_NE(store.Get(handle), nullptr);
    EXPECT_EQ(store.Get(handle)->coroutines.size(), 1u);
    TestSupport::LogCapture log;
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"x"}));
    EXPECT_EQ(store.Get(handle), nullptr);
    EXPECT_EQ(log.Count("LuaSystem", Debug::Level::Error, "Script component was not cleaned up!"), 0u);
    for (int32_t ref : {threadRef, envRef, varsRef})
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        EXPECT_FALSE(lua_isthread(L, -1) || lua_istable(L, -1)) << ref; // a free entry now
        lua_pop(L, 1);
    }
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), Records{});
}

TEST_F(ScriptCoroutines, CleanupReleasesEverythingButThePriority)
{
    GameObjectHandle object = AddScript(root(), "Spawn.lua", "{A = 1}");
    Frame(0.25);
    TakeRecords();
    Components::ScriptComponent* component = Script(object);
    component->priority = 4;
    ASSERT_EQ(component->coroutines.size(), 2u);
    component->Cleanup(L);
    EXPECT_TRUE(component->coroutines.empty());
    EXPECT_EQ(component->envRef.Get(), 0);
    EXPECT_EQ(component->varsRef.Get(), 0);
    EXPECT_EQ(component->source, "");
    EXPECT_EQ(component->priority, 4);
    component->Cleanup(L); // nothing left to release
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{}));
}

// Thousands of coroutines of one script end in the same pass: the survivors keep their order, and the
// references are released in the walk's order (the registry reuses the last one released first).
TEST_F(ScriptCoroutines, ManyCoroutinesEndingInOnePass)
{
    constexpr int kCount = 3000;
    constexpr int kKeep = 7;
    GameObjectHandle object =
        AddScript(root(), "EndMany.lua", "{Count = " + std::to_string(kCount) + ", Keep = 7}");
    int32_t mainRef = Script(object)->coroutines[0].threadRef.Get();
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), Records{});
    const std::vector<Lua::ScriptCoroutine>& list = Script(object)->coroutines;
    ASSERT_EQ(list.size(), static_cast<size_t>(kCount / kKeep));
    // The spawned coroutines took consecutive references: number i has base + i.
    int32_t base = list[0].threadRef.Get() - kKeep;
    for (size_t k = 0; k < list.size(); ++k)
        EXPECT_EQ(list[k].threadRef.Get(), base + kKeep * static_cast<int32_t>(k + 1)) << k;

    std::vector<int32_t> released{mainRef};
    for (int i = 1; i <= kCount; ++i)
    {
        if (i % kKeep != 0)
            released.push_back(base + i);
    }
    std::vector<int32_t> reused;
    for (size_t k = 0; k < released.size(); ++k)
    {
        lua_pushboolean(L, 1);
        reused.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    EXPECT_EQ(reused, std::vector<int32_t>(released.rbegin(), released.rend()));
    for (int32_t ref : reused)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);

    Frame(0.25);
    Records expected;
    for (int i = kKeep; i <= kCount; i += kKeep)
        expected.push_back("2 kept " + std::to_string(i));
    EXPECT_EQ(TakeRecords(), expected);
    EXPECT_TRUE(Script(object)->coroutines.empty());
}

// A coroutine that replaces its own script after others of its list have ended in the same pass: each
// reference is released once (a reference released twice would come back twice).
TEST_F(ScriptCoroutines, SelfReplacementAfterEndedCoroutines)
{
    GameObjectHandle object = AddScript(root(), "EndMany.lua",
                                        "{Count = 20, Keep = 1000, ReplaceAt = 10, Replacement = '" +
                                            LuaTests::ScriptPath("Replacement.lua") + "'}");
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), Records{});
    ASSERT_EQ(Script(object)->coroutines.size(), 1u);
    EXPECT_EQ(Script(object)->source, LuaTests::ScriptPath("Replacement.lua"));
    Run("collectgarbage()");
    std::set<int32_t> refs;
    for (int k = 0; k < 40; ++k)
    {
        lua_pushboolean(L, 1);
        EXPECT_TRUE(refs.insert(luaL_ref(L, LUA_REGISTRYINDEX)).second) << k;
    }
    for (int32_t ref : refs)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    Frame(0.25);
    EXPECT_EQ(TakeRecords(), (Records{"2 replacement runs"}));
}

// A wait in a coroutine of the script's own returns to the script, and is not taken for a wait of the
// component's coroutine when that one then yields bare.
TEST_F(ScriptCoroutines, AWaitInsideANestedCoroutineIsNotTheComponentsWait)
{
    TestSupport::LogCapture log;
    GameObjectHandle object = AddScript(root(), "NestedWait.lua");
    Frames(2, 0.25);
    EXPECT_EQ(TakeRecords(), Records{"0.5 userdata"});
    EXPECT_TRUE(Script(object)->coroutines.empty());
    EXPECT_EQ(
        log.Count(
            "LuaSystem", Debug::Level::Error,
            "Lua error in component coroutine: Cannot yield from outside a coroutine\nstack traceback:"),
        1u);
}

// Each run of resumes is profiled under the component's source path, which follows a replaced script.
TEST_F(ScriptCoroutines, ResumesAreProfiledUnderTheCurrentSourcePath)
{
    Debug::Profiler::TakeFrame();
    const std::string idle = LuaTests::ScriptPath("Idle.lua");
    const std::string label = LuaTests::ScriptPath("Label.lua");
    GameObjectHandle first = AddScript(root(), "Idle.lua");
    AddScript(root(), "Label.lua", "{Label = 'x'}");
    Frame(0.25);
    // The frame's first scope is the Lua update's; its children are the runs of resumes.
    auto scopes = [] { return TestSupport::ScopePaths(Debug::Profiler::TakeFrame(), 0, ""); };
    EXPECT_EQ(scopes(), (std::vector<std::string>{idle, label}));
    EXPECT_TRUE(Script(first)->SetScriptFile(L, label.c_str()));
    TakeRecords();
    Frame(0.25);
    EXPECT_EQ(scopes(), (std::vector<std::string>{label}));
}

// A resume that leaves the main stack higher is reported once: the resumes after it in the same walk
// start from the new height, and the next frame's walk from the original one.
TEST_F(ScriptCoroutines, AChangedMainStackIsReportedOncePerResumeThatChangesIt)
{
    lua_register(L, "PushOnMainStack",
                 [](lua_State* thread)
                 {
                     lua_rawgeti(thread, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
                     lua_State* main = lua_tothread(thread, -1);
                     lua_pop(thread, 1);
                     luaL_checkstack(main, 1, nullptr);
                     lua_pushnil(main);
                     return 0;
                 });
    TestSupport::LogCapture log;
    AddScript(root(), "Label.lua", "{Label = 'before'}");
    AddScript(root(), "MainStack.lua", "{Label = 'pushing'}");
    AddScript(root(), "Label.lua", "{Label = 'after'}");
    AddScript(root(), "Label.lua", "{Label = 'last'}");
    auto reports = [&] {
        return log.Count("LuaSystem", Debug::Level::Error,
                         "Running coroutine did not preserve the lua stack");
    };
    Frame(0.25);
    EXPECT_EQ(reports(), 1u);
    Frame(0.25);
    EXPECT_EQ(reports(), 1u);
    Frame(0.25);
    EXPECT_EQ(reports(), 2u);
    EXPECT_EQ(TakeRecords(), (Records{"before", "pushing", "after", "last", "before", "pushing", "after",
                                      "last", "before", "pushing", "after", "last"}));
}
