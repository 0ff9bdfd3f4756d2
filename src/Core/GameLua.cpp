// The "Game" script table, its globals, and the registration of the object model's script types.
#include "Components/TransformComponent.h"
#include "Core/Game.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Lua/ObjectUpvalue.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

namespace Core
{
namespace
{
// The functions take their argument at index 2, so scripts call them with a colon.
Game& Upvalue(lua_State* L)
{
    return *static_cast<Game*>(
        Lua::CheckObjectUpvalue(L, lua_upvalueindex(1), Lua::UpvalueKind::Game, "Game function"));
}

int Quit(lua_State* L)
{
    // The frame runs to its end; the loop then stops.
    Upvalue(L).running.exchange(false);
    return 0;
}

int SetFullscreen(lua_State* L)
{
    Game& game = Upvalue(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    if (game.window != nullptr)
        game.window->SetFullscreen(lua_toboolean(L, 2) != 0);
    return 0;
}

int GetFullscreen(lua_State* L)
{
    Game& game = Upvalue(L);
    lua_pushboolean(L, game.window != nullptr && game.window->fullscreen);
    return 1;
}

int ToggleFullscreen(lua_State* L)
{
    Game& game = Upvalue(L);
    if (game.window != nullptr)
        game.window->SetFullscreen(!game.window->fullscreen);
    return 0;
}

int SetDebugDraw(lua_State* L)
{
    Game& game = Upvalue(L);
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    game.debugDraw = lua_toboolean(L, 2) != 0;
    return 0;
}

// Sets the value on the top as the global `name` and as the field `name` of the table below it.
void PublishField(lua_State* L, const char* name)
{
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
    lua_setfield(L, -2, name);
}
} // namespace

void Game::RegisterScriptTypes()
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 2, nullptr);
    Space::RegisterLua(L);
    Components::TransformComponent::RegisterLua(L);
    GameObject::RegisterLua(L);
}

void Game::Lua_Push()
{
    lua_State* L = lua.GetState();
    lua_checkstack(L, 4);
    int top = lua_gettop(L);
    lua_newtable(L);

    const luaL_Reg functions[] = {
        {"Quit", Quit},
        {"SetFullscreen", SetFullscreen},
        {"GetFullscreen", GetFullscreen},
        {"ToggleFullscreen", ToggleFullscreen},
        {"SetDebugDraw", SetDebugDraw},
        {nullptr, nullptr},
    };
    Lua::PushObjectUpvalue(L, this, Lua::UpvalueKind::Game);
    luaL_setfuncs(L, functions, 1);

    rootSpace.PushLua(L);
    PublishField(L, "MainSpace");
    graphics.PushLuaTable(lua);
    PublishField(L, "Graphics");
    physics.PushLuaTable(lua, rootSpace);
    PublishField(L, "Physics");
    audio.PushLuaTable(lua);
    PublishField(L, "Audio");

    lua_setglobal(L, "Game");
    if (lua_gettop(L) != top)
        Debug::LogError("Game", "Game did not clear up Lua stack in Lua_Push");
}
} // namespace Core
