#pragma once

#include "Components/TransformComponent.h"
#include "Lua/ScriptWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptTypesTests
{
// The script type fixture folder.
inline std::string FixtureScript(const std::string& name)
{
    return std::string(QS_SOURCE_DIR) + "/tests/Fixtures/ScriptTypes/Scripts/" + name;
}

// One chunk run in the real globals, and what it should give: its results joined by commas, or, when
// the text starts with "error: ", an error whose message contains the rest.
struct Case
{
    const char* code;
    const char* expected;
};

// Real spaces and objects handed to real Lua code: chunks in the globals, and fixture scripts run by
// Script components in the frames of the world.
class ScriptTypesWorld : public LuaTests::ScriptWorld
{
public:
    // A new object with a Transform (or without); its handle.
    GameObjectHandle Object(Space& space, const std::string& name, bool withTransform = true)
    {
        GameObjectHandle object = space.GetObjectFactory().Create();
        object.Get().name = name;
        if (withTransform)
            object.Get().AddComponent(Components::Transform);
        return object;
    }

    // The object's script userdata as a global.
    void Publish(const char* global, const GameObjectHandle& object)
    {
        object.Get().PushLua(L);
        lua_setglobal(L, global);
    }
    void Publish(const char* global, Space& space)
    {
        space.PushLua(L);
        lua_setglobal(L, global);
    }

    Components::TransformComponent& TransformOf(const GameObjectHandle& object)
    {
        return *object.space->GetStore<Components::TransformComponent>().Get(object.Get().GetTransform());
    }

    // Runs the chunk protected; its results through tostring, joined by commas, or "error: " and the
    // message.
    std::string Eval(const std::string& code)
    {
        int top = lua_gettop(L);
        std::string out;
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
        {
            const char* message = lua_tostring(L, -1);
            out = std::string("error: ") + (message != nullptr ? message : "(no text)");
        }
        else
        {
            for (int i = top + 1; i <= lua_gettop(L); ++i)
            {
                if (i > top + 1)
                    out += ",";
                out += luaL_tolstring(L, i, nullptr);
                lua_pop(L, 1);
            }
        }
        lua_settop(L, top);
        return out;
    }

    // Runs the cases in order (later cases see what earlier ones changed).
    void ExpectCases(const std::vector<Case>& cases)
    {
        const std::string errorMark = "error: ";
        for (const Case& c : cases)
        {
            std::string result = Eval(c.code);
            std::string expected = c.expected;
            if (expected.rfind(errorMark, 0) == 0)
            {
                EXPECT_EQ(result.rfind(errorMark, 0), 0u) << c.code << " gave " << result;
                EXPECT_NE(result.find(expected.substr(errorMark.size())), std::string::npos)
                    << c.code << " gave " << result;
            }
            else
            {
                EXPECT_EQ(result, expected) << c.code;
            }
        }
    }

    // An object running the fixture script; it runs at the next frame.
    GameObjectHandle RunScript(Space& space, const std::string& file, const std::string& name = "Runner")
    {
        GameObjectHandle object = AddScriptObject(space, name);
        EXPECT_TRUE(Script(object)->SetScriptFile(L, FixtureScript(file).c_str())) << file;
        return object;
    }
};
} // namespace ScriptTypesTests
