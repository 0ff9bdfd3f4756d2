#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"
#include "Input/InputSystem.h"
#include "Lua/ProtectedCall.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

namespace Input
{
namespace
{
constexpr int kStackRoom = 27;
constexpr int kHandlerRoom = 20;

void PushKeyString(lua_State* L, uint32_t code)
{
    char byte = static_cast<char>(code & 0xFF);
    lua_pushlstring(L, &byte, 1);
}

// World coordinates of a client pixel, then the pixel itself; floats throughout.
void PushPoint(lua_State* L, const Core::Game& game, int32_t x, int32_t y, bool withButton, int32_t button)
{
    float screenX = static_cast<float>(x);
    float screenY = static_cast<float>(y);
    vec2 world = game.graphics.ScreenToWorld({screenX, screenY});
    lua_pushnumber(L, world.x);
    lua_pushnumber(L, world.y);
    if (withButton)
        lua_pushnumber(L, static_cast<lua_Number>(button));
    lua_pushnumber(L, screenX);
    lua_pushnumber(L, screenY);
}

// The handler arguments of the event; returns their number.
int PushArguments(lua_State* L, const Core::Game& game, const InputEvent& event)
{
    int top = lua_gettop(L);
    switch (event.type)
    {
    case Activate:
        lua_pushboolean(L, event.flag ? 1 : 0);
        break;
    case SizeChanged:
        lua_pushinteger(L, event.a);
        lua_pushinteger(L, event.b);
        break;
    case KeyDown:
    case KeyUp:
        PushKeyString(L, static_cast<uint32_t>(event.key));
        break;
    case Char:
        PushKeyString(L, event.character);
        break;
    case MouseMove:
        PushPoint(L, game, event.a, event.b, false, 0);
        break;
    case MouseDown:
    case MouseUp:
        PushPoint(L, game, event.a, event.b, true, event.extra1);
        break;
    case MouseWheel:
        lua_pushnumber(L, event.flag ? 1.0 : -1.0);
        break;
    case FileDropped:
        if (event.path == nullptr)
        {
            Debug::LogError("Input", "File Drag-Drop event has no filename!");
            break;
        }
        lua_pushlstring(L, event.path->data(), event.path->size());
        PushPoint(L, game, event.extra1, event.extra2, false, 0);
        break;
    default:
        break;
    }
    return lua_gettop(L) - top;
}

// Hands one event to every handler connected for its type in the space.
void Deliver(lua_State* L, InputSystem& input, Core::Game& game, Space& space, const InputEvent& event)
{
    luaL_checkstack(L, kStackRoom, nullptr);
    int first = lua_gettop(L) + 1;
    int count = PushArguments(L, game, event);
    bool handled = false;
    auto& store = space.GetStore<Components::ScriptComponent>();
    // The reads below honour metamethods, which may run scripts that grow the store (moving every
    // component): the count and the component are read again each time.
    for (uint32_t i = 0; i < store.Count(); ++i)
    {
        int base = lua_gettop(L);
        if (lua_geti(L, LUA_REGISTRYINDEX, store[i].envRef.Get()) == LUA_TTABLE &&
            lua_getfield(L, -1, "__inputFuncs") == LUA_TTABLE && lua_geti(L, -1, event.type) == LUA_TFUNCTION)
        {
            handled = true;
            luaL_checkstack(L, count + kHandlerRoom, nullptr);
            for (int k = 0; k < count; ++k)
                lua_pushvalue(L, first + k);
            store[i].SpawnCoroutine(L, count);
        }
        lua_settop(L, base);
    }
    // A script that handles Close decides whether the game ends.
    if (event.type == Close && handled)
        input.closeRequested = false;
    lua_settop(L, first - 1);
}
} // namespace

void InputSystem::Update(Core::Game& game, Space& space, double, double, double)
{
    if (space.paused)
        return;
    lua_State* L = game.lua.GetState();
    if (L == nullptr)
        return;
    Debug::ProfileScope scope("Input");
    int top = lua_gettop(L);
    if (lua_checkstack(L, kStackRoom) == 0)
    {
        Debug::LogError("LuaSystem", "Lua error in input delivery: stack overflow");
        return;
    }

    EventQueue working(frame);
    InputEvent event;
    while (working.TryPop(event))
    {
        // Each event's delivery runs protected: a finalizer or metamethod that fails costs the event only.
        Lua::ProtectedCall(L, "Lua error in input delivery: ",
                           [&](lua_State* state) { Deliver(state, *this, game, space, event); });
    }
    lua_settop(L, top);
}

} // namespace Input
