#pragma once

#include "Components/ComponentHandle.h"
#include "Components/PushComponent.h"
#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Core/GameSettings.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LuaTests
{
// The script fixture folder; scripts are loaded by absolute path.
inline std::string ScriptPath(const std::string& name)
{
    return std::string(QS_SOURCE_DIR) + "/tests/Fixtures/Lua/Scripts/" + name;
}

// A game that is never run: a live Lua system registered as the main loop does it, the root space and
// frames driven through the game's own system update and end-of-frame sweep. Scripts report through the
// global Record(text), collected in `TakeRecords()`; the global Frame holds the frame number.
class ScriptWorld : public ::testing::Test
{
public:
    ScriptWorld() : game(nullptr, Core::GameSettings{})
    {
        game.lua.Initialize(nullptr);
        L = game.lua.state;
        // As the main loop does: the object model's script types, the systems', then the "Game" table.
        game.RegisterScriptTypes();
        game.systems.push_back(&game.lua);
        game.lua.RegisterLua(game.lua);
        game.Lua_Push();

        lua_newtable(L);
        lua_setglobal(L, "Results");
        Run("function Record(text) Results[#Results + 1] = tostring(text) end");
        lua_pushinteger(L, 0);
        lua_setglobal(L, "Frame");
    }

    ~ScriptWorld() override
    {
        game.rootSpace.DestroyNow(game);
        game.lua.Shutdown();
    }

    Space& root() { return game.rootSpace; }

    // A new object with a Script component (no script yet); returns the object's handle.
    GameObjectHandle AddScriptObject(Space& space, const std::string& name = "")
    {
        GameObjectHandle object = space.GetObjectFactory().Create();
        if (!name.empty())
            object.Get().name = name;
        object.Get().AddComponent(Components::Script);
        return object;
    }

    // The object's Script component; valid until the next change to the space's Script store.
    Components::ScriptComponent* Script(const GameObjectHandle& object)
    {
        return object.space->GetStore<Components::ScriptComponent>().Get(
            object.Get().GetComponent(Components::Script));
    }

    // An object running the fixture script with the Variables that `variables` (a Lua table constructor)
    // gives; the script starts at the next frame.
    GameObjectHandle AddScript(Space& space, const std::string& file, const std::string& variables = "{}",
                               const std::string& name = "")
    {
        GameObjectHandle object = AddScriptObject(space, name);
        PushScriptReference(object);
        lua_setglobal(L, "__ref");
        Run("__ref:SetVariables(" + variables + ") __ref = nil");
        EXPECT_TRUE(Script(object)->SetScriptFile(L, ScriptPath(file).c_str())) << file;
        return object;
    }

    void PushScriptReference(const GameObjectHandle& object)
    {
        Lua::PushComponent(L, object.space, Components::Script,
                           object.Get().GetComponent(Components::Script));
    }

    // One frame of `frameTime` seconds: the Lua update of every space, then the sweep.
    void Frame(double frameTime)
    {
        ++frame;
        now += frameTime;
        lua_pushinteger(L, frame);
        lua_setglobal(L, "Frame");
        game.UpdateSystems(frameTime, now);
        game.rootSpace.DeleteDestroyedObjectsRecursive(game);
    }
    void Frames(int count, double frameTime)
    {
        for (int i = 0; i < count; ++i)
            Frame(frameTime);
    }

    // Runs a chunk in the real globals in a protected call; the error text, or "" on success.
    std::string Run(const std::string& code)
    {
        int top = lua_gettop(L);
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
            error = lua_tostring(L, -1);
        lua_settop(L, top);
        return error;
    }

    // What the scripts recorded so far, and forgets it.
    std::vector<std::string> TakeRecords()
    {
        std::vector<std::string> records;
        lua_getglobal(L, "Results");
        lua_Integer count = luaL_len(L, -1);
        for (lua_Integer i = 1; i <= count; ++i)
        {
            lua_geti(L, -1, i);
            records.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_newtable(L);
        lua_setglobal(L, "Results");
        return records;
    }

    Core::Game game;
    lua_State* L = nullptr;
    int frame = 0;
    double now = 100.0;
};
} // namespace LuaTests
