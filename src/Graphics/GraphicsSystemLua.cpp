// The "Graphics" script table.
#include "Debug/Logger.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"
#include "Lua/LuaSystem.h"
#include "Lua/ObjectUpvalue.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstdint>

namespace Graphics
{
namespace
{
// The largest one-shot burst a script may ask for: the pool of a Particle component.
constexpr lua_Integer kMaxSpawnCount = 100000;

// The functions are called with a colon on the table; their arguments start at 2.
GraphicsSystem& Upvalue(lua_State* L)
{
    // The system is the first upvalue of each closure, put there by PushLuaTable; the kind passed
    // here must match the one used there.
    return *static_cast<GraphicsSystem*>(Lua::CheckObjectUpvalue(
        L, lua_upvalueindex(1), Lua::UpvalueKind::GraphicsSystem, "Graphics function"));
}

// Takes x, y and an optional height; leaving the height out moves the view without zooming.
int SetCameraLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    float x = Lua::CheckFloat(L, 2);
    float y = Lua::CheckFloat(L, 3);
    float height = Lua::OptFloat(L, 4, graphics.GetViewHeight());
    // A height of 0, below 0 or not finite makes a singular projection.
    if (!(height > 0.0f) || !std::isfinite(height))
    {
        // A bad height is only a warning and the script runs on, but the new position is dropped
        // along with it.
        Debug::LogMessage("Graphics", Debug::Level::Warning,
                          "Camera view height must be finite and above 0, keeping the old camera");
        return 0;
    }
    graphics.SetCamera({x, y}, height);
    return 0;
}

// Returns x, y and height in the order SetCamera takes them, so a script can save the three values
// and pass them back to restore the view.
int GetCameraLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    luaL_checkstack(L, 3, nullptr);
    lua_pushnumber(L, graphics.GetCamera().x);
    lua_pushnumber(L, graphics.GetCamera().y);
    lua_pushnumber(L, graphics.GetViewHeight());
    return 3;
}

// Takes x, y, width, height, red, green and blue, then optional alpha, rotation and wireframe. The
// square is queued after the last argument has been read, so a call that raises an argument error
// queues nothing.
int DebugDrawRectLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    DebugSquare square;
    square.position = {Lua::CheckFloat(L, 2), Lua::CheckFloat(L, 3)};
    square.scale = {Lua::CheckFloat(L, 4), Lua::CheckFloat(L, 5)};
    square.colour = {Lua::CheckFloat(L, 6), Lua::CheckFloat(L, 7), Lua::CheckFloat(L, 8),
                     Lua::OptFloat(L, 9, 1.0f)};
    square.rotation = Lua::OptFloat(L, 10, 0.0f);
    square.wireframe = Lua::OptBoolean(L, 11, false);
    graphics.debugSquares.push_back(square);
    return 0;
}

int DebugDrawTextLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    vec2 position{Lua::CheckFloat(L, 2), Lua::CheckFloat(L, 3)};
    // The string belongs to Lua but stays valid while it is on the stack, and the text has been
    // read before this function returns. A zero byte inside it ends the drawn text.
    const char* text = luaL_checkstring(L, 4);
    vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    // The colour is optional as a whole: once a fifth argument is given, red, green and blue are
    // all required and only alpha may be left out.
    if (lua_gettop(L) > 4)
        colour = {Lua::CheckFloat(L, 5), Lua::CheckFloat(L, 6), Lua::CheckFloat(L, 7),
                  Lua::OptFloat(L, 8, 1.0f)};
    graphics.DebugDrawText(position, text, colour);
    return 0;
}

int SetClearColourLua(lua_State* L)
{
    // Only the check matters here; the colour goes straight into GL state, where the next glClear
    // picks it up. Batched quads do not depend on it, so no flush is needed.
    Upvalue(L);
    float r = Lua::CheckFloat(L, 2);
    float g = Lua::CheckFloat(L, 3);
    float b = Lua::CheckFloat(L, 4);
    glClearColor(r, g, b, 1.0f);
    return 0;
}

int ScreenToWorldLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    vec2 world = graphics.ScreenToWorld({Lua::CheckFloat(L, 2), Lua::CheckFloat(L, 3)});
    luaL_checkstack(L, 2, nullptr);
    lua_pushnumber(L, world.x);
    lua_pushnumber(L, world.y);
    return 2;
}

// Both values are 0 until the first Resize with a nonzero size.
int GetScreenSizeLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    luaL_checkstack(L, 2, nullptr);
    lua_pushinteger(L, graphics.GetScreenWidth());
    lua_pushinteger(L, graphics.GetScreenHeight());
    return 2;
}

int SpawnParticlesLua(lua_State* L)
{
    GraphicsSystem& graphics = Upvalue(L);
    vec2 position{Lua::CheckFloat(L, 2), Lua::CheckFloat(L, 3)};
    float size = Lua::OptFloat(L, 4, 0.0625f);
    lua_Integer count = luaL_optinteger(L, 5, 128);
    // The count sizes the effect's pool: outside the range it is an argument error, not an allocation.
    luaL_argcheck(L, count >= 0 && count <= kMaxSpawnCount, 5, "count must be from 0 to 100000");
    float minSpeed = Lua::OptFloat(L, 6, 1.0f);
    float maxSpeed = Lua::OptFloat(L, 7, 8.0f);
    // The effect lives life + fade seconds: a NaN or infinite one would never end.
    float life = Lua::OptFloat(L, 8, 0.5f);
    luaL_argcheck(L, std::isfinite(life), 8, "life must be finite");
    float fade = Lua::OptFloat(L, 9, 1.0f / 3.0f);
    luaL_argcheck(L, std::isfinite(fade), 9, "fade must be finite");
    // Two finite floats can still overflow when added: 3e38 + 3e38 exceeds the float range and
    // becomes infinite.
    luaL_argcheck(L, std::isfinite(life + fade), 9, "life + fade must be finite");
    vec4 colour{Lua::OptFloat(L, 10, 1.0f), Lua::OptFloat(L, 11, 0.0f), Lua::OptFloat(L, 12, 0.0f),
                Lua::OptFloat(L, 13, 0.75f)};
    graphics.SpawnParticles(position, colour, static_cast<int32_t>(count), minSpeed, maxSpeed, size, life,
                            fade);
    return 0;
}
} // namespace

// Leaves the new table on top of the stack for the caller to store.
void GraphicsSystem::PushLuaTable(Lua::LuaSystem& lua)
{
    lua_State* L = lua.GetState();
    luaL_checkstack(L, 23, nullptr);
    // Room for the nine named functions, so filling the table need not grow it. Two of the names
    // are spellings of the same function.
    lua_createtable(L, 0, 9);
    const luaL_Reg functions[] = {
        {"SetCamera", SetCameraLua},           {"GetCamera", GetCameraLua},
        {"DebugDrawRect", DebugDrawRectLua},   {"DebugDrawText", DebugDrawTextLua},
        {"SetClearColour", SetClearColourLua}, {"SetClearColor", SetClearColourLua},
        {"ScreenToWorld", ScreenToWorldLua},   {"GetScreenSize", GetScreenSizeLua},
        {"SpawnParticles", SpawnParticlesLua}, {nullptr, nullptr},
    };
    Lua::PushObjectUpvalue(L, this, Lua::UpvalueKind::GraphicsSystem);
    // Gives each function its own copy of the one upvalue and pops the original, which leaves just
    // the table.
    luaL_setfuncs(L, functions, 1);
}
} // namespace Graphics
