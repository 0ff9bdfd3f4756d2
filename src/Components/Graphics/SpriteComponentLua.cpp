// The "Sprite" script type.
#include "Components/ComponentScriptType.h"
#include "Components/Graphics/GraphicsComponentLua.h"
#include "Components/Graphics/SpriteComponent.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <climits>
#include <cstddef>
#include <string>

namespace Components::Graphics
{
namespace
{
// The rectangle in arguments first to first + 3.
::Graphics::UVRect CheckRect(lua_State* L, int first)
{
    // All four numbers are read before a rectangle exists, so a bad argument raises its error
    // while the stored rectangle is still untouched.
    float u0 = static_cast<float>(luaL_checknumber(L, first));
    float v0 = static_cast<float>(luaL_checknumber(L, first + 1));
    float u1 = static_cast<float>(luaL_checknumber(L, first + 2));
    float v1 = static_cast<float>(luaL_checknumber(L, first + 3));
    return {u0, v0, u1, v1};
}

int GetAllMembers(lua_State* L)
{
    // Called for its argument check alone; the names are the same for every sprite.
    SpriteComponent::CheckLua(L);
    static const char* const kMembers[] = {"Frames", "UV", "Colour", "Visible"};
    Lua::PushStringArray(L, kMembers, 4);
    return 1;
}

// Appends one frame per path, in argument order. Arguments are checked as the loop reaches them,
// so in sprite:LoadFrame(a, {}, b) path a is already added when the error is raised.
int LoadFrame(lua_State* L)
{
    SpriteComponent* component = SpriteComponent::CheckLua(L);
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i)
    {
        // A path ends at its first zero byte, as the file system reads it.
        const char* path = luaL_checkstring(L, i);
        component->frames.AddFrame(path);
    }
    return 0;
}

int GetFrames(lua_State* L)
{
    const ::Graphics::FrameList& frames = SpriteComponent::CheckLua(L)->frames;
    const size_t count = frames.Count();
    // Each name takes a stack slot, and three frames ask for 23. The comparison comes before the
    // addition so that count + 20 cannot overflow an int; INT_MAX is beyond Lua's stack limit and
    // raises an error.
    luaL_checkstack(L, count > static_cast<size_t>(INT_MAX - 20) ? INT_MAX : static_cast<int>(count) + 20,
                    nullptr);
    for (const auto& bitmap : frames.bitmaps)
        lua_pushstring(L, bitmap->name.c_str());
    // The names are separate results, not a table; without frames the script gets no value at all.
    return static_cast<int>(count);
}

// Acts on the current frame: after SetFrame(2) the stored frame is 1 and uvs[1] is written. When
// the list has no such entry, the call changes nothing and raises nothing.
int SetUV(lua_State* L)
{
    SpriteComponent* component = SpriteComponent::CheckLua(L);
    ::Graphics::UVRect rect = CheckRect(L, 2);
    // Without frames this is the list's single rectangle, which the first frame keeps.
    if (component->frame < component->frames.uvs.size())
        component->frames.uvs[component->frame] = rect;
    return 0;
}

int GetUV(lua_State* L)
{
    const ::Graphics::FrameList& frames = SpriteComponent::CheckLua(L)->frames;
    const ::Graphics::UVRect rect = frames.uvs.empty() ? ::Graphics::kDefaultUVRect : frames.uvs[0];
    PushNumbers(L, rect.u0, rect.v0, rect.u1, rect.v1);
    return 4;
}

// The index counts from 0: with three rectangles, 0 to 2 pass and 3 raises an argument error.
int SetFrameUV(lua_State* L)
{
    SpriteComponent* component = SpriteComponent::CheckLua(L);
    lua_Integer index = luaL_checkinteger(L, 2);
    if (index < 0 || static_cast<size_t>(index) >= component->frames.uvs.size())
        return luaL_argerror(L, 2, "Sprite frame index out of range");
    component->frames.uvs[static_cast<size_t>(index)] = CheckRect(L, 3);
    return 0;
}

int NumFrames(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(SpriteComponent::CheckLua(L)->frames.Count()));
    return 1;
}

// Scripts count frames from 1 and the component counts from 0, so SetFrame(3) stores 2.
int SetFrame(lua_State* L)
{
    SpriteComponent* component = SpriteComponent::CheckLua(L);
    lua_Integer index = luaL_checkinteger(L, 2);
    // Zero needs the first test: it is not above the count, and index - 1 would become 4294967295
    // as a uint32_t. Without frames no index passes.
    if (index < 1 || static_cast<size_t>(index) > component->frames.Count())
        return luaL_argerror(L, 2, "Frame out of range");
    component->frame = static_cast<uint32_t>(index - 1);
    return 0;
}

const luaL_Reg kSpriteMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"LoadFrame", LoadFrame},
    {"SetFrames", LoadFrame},
    {"GetFrames", GetFrames},
    {"SetUV", SetUV},
    {"GetUV", GetUV},
    {"SetFrameUV", SetFrameUV},
    {"NumFrames", NumFrames},
    {"GetNumFrames", NumFrames},
    {"SetFrame", SetFrame},
    {"SetColour", SetColourLua<SpriteComponent>},
    {"SetColor", SetColourLua<SpriteComponent>},
    {"GetColour", GetColourLua<SpriteComponent>},
    {"GetColor", GetColourLua<SpriteComponent>},
    {"SetVisible", SetVisibleLua<SpriteComponent>},
    {"GetVisible", GetVisibleLua<SpriteComponent>},
    {"IsVisible", GetVisibleLua<SpriteComponent>},
    {nullptr, nullptr},
};
} // namespace

SpriteComponent* SpriteComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<SpriteComponent>(L, "Sprite handle has no space", "Sprite component is null");
}

void SpriteComponent::RegisterLua(lua_State* L)
{
    // PushComponent finds the metatable by the type's name, so this text has to equal
    // ComponentTypeName for Sprite.
    Lua::RegisterComponentType(L, "Sprite", kSpriteMethods);
}
} // namespace Components::Graphics
