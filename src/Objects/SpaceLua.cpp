// The "Space" script type: one userdata per space, kept in the registry under the space's address.
#include "Core/GameServices.h"
#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"
#include "Lua/UserdataBlock.h"
#include "Objects/ArchetypeLoader.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <new>
#include <string>

namespace
{
// The block of a space's userdata. The identity lets a kept userdata tell a freed space from a new
// one at the same address; the address is cleared when the space is destroyed.
struct SpaceUserdata
{
    Space* space;
    uint64_t id;
    // PushLua gives values only for the first two fields, so this default initialiser is what
    // writes the tag into a new block.
    uint32_t tag = kTag;

    static constexpr uint32_t kTag = 0x51535043;
};

// Raises a Lua error instead of returning null, so the script methods dereference the result
// without a test.
Space* CheckSpace(lua_State* L)
{
    return Space::CheckLua(L, 1);
}

// The first object not marked destroyed with exactly this name, in dense order; null when none.
GameObject* FindObject(Space& space, const char* name, size_t length)
{
    for (GameObject& object : space.GetObjectFactory().Objects())
    {
        // Comparing lengths first keeps memcmp inside both strings and makes the match exact: "ab"
        // does not find "abc".
        if (!object.destroyed && object.name.size() == length &&
            std::memcmp(object.name.data(), name, length) == 0)
            return &object;
    }
    return nullptr;
}

// Pushing an object never changes the object store, so the walk may push as it goes.
void PushObjects(lua_State* L, Space& space, const char* name, size_t length)
{
    luaL_checkstack(L, 2, nullptr);
    lua_newtable(L);
    // Lua sequences start at 1, and the index advances only for kept objects, so there are no
    // holes: of three objects with the second destroyed, the others land at 1 and 2.
    lua_Integer index = 1;
    for (GameObject& object : space.GetObjectFactory().Objects())
    {
        if (object.destroyed)
            continue;
        // A null name means no filter. An empty name is still a filter and matches only objects
        // whose name is empty.
        if (name != nullptr &&
            (object.name.size() != length || std::memcmp(object.name.data(), name, length) != 0))
            continue;
        object.PushLua(L);
        lua_rawseti(L, -2, index++);
    }
}

int AllObjects(lua_State* L)
{
    PushObjects(L, *CheckSpace(L), nullptr, 0);
    return 1;
}

int AllObjectsWithName(lua_State* L)
{
    Space* space = CheckSpace(L);
    size_t length = 0;
    const char* name = luaL_checklstring(L, 2, &length);
    PushObjects(L, *space, name, length);
    return 1;
}

int FindFirstObject(lua_State* L)
{
    Space* space = CheckSpace(L);
    size_t length = 0;
    const char* name = luaL_checklstring(L, 2, &length);
    GameObject* object = FindObject(*space, name, length);
    // No result at all rather than nil: an assignment reads nil, but as the last argument of a
    // call it adds no argument.
    if (object == nullptr)
        return 0;
    object->PushLua(L);
    return 1;
}

int LoadLevel(lua_State* L)
{
    Space* space = CheckSpace(L);
    // A bad argument raises its error here, before either field has changed.
    space->levelPath = luaL_checkstring(L, 2);
    space->loadRequested = true;
    return 0;
}

int ReloadLevel(lua_State* L)
{
    // The path stays as it is; only the request is raised.
    CheckSpace(L)->loadRequested = true;
    return 0;
}

int Pause(lua_State* L)
{
    Space* space = CheckSpace(L);
    space->paused = Lua::OptBoolean(L, 2, true);
    return 0;
}

int Unpause(lua_State* L)
{
    // The argument is inverted before it is stored, so Unpause(false) pauses the space.
    bool unpaused = Lua::OptBoolean(L, 2, true);
    CheckSpace(L)->paused = !unpaused;
    return 0;
}

int CreateChildSpace(lua_State* L)
{
    Space* space = CheckSpace(L);
    // The path is checked before the child is created, so a wrong argument type leaves no stray
    // child space behind.
    const char* path = lua_isnoneornil(L, 2) ? nullptr : luaL_checkstring(L, 2);
    Space* child = space->CreateChildSpace();
    if (path != nullptr)
    {
        child->levelPath = path;
        child->loadRequested = true;
    }
    child->PushLua(L);
    return 1;
}

int GetParentSpace(lua_State* L)
{
    Space* space = CheckSpace(L);
    if (space->parent == nullptr)
        lua_pushnil(L);
    else
        space->parent->PushLua(L);
    return 1;
}

int GetChildSpaces(lua_State* L)
{
    Space* space = CheckSpace(L);
    luaL_checkstack(L, 2, nullptr);
    lua_newtable(L);
    lua_Integer index = 1;
    for (Space* child = space->firstChild.get(); child != nullptr; child = child->nextSibling.get())
    {
        child->PushLua(L);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int Destroy(lua_State* L)
{
    Space* space = CheckSpace(L);
    // Only a space with a parent can be destroyed by script. luaL_argerror does not return, so the
    // flag below is never set on a top space.
    if (space->parent == nullptr)
        return luaL_argerror(L, 1, "Cannot destroy top space");
    space->destroyRequested = true;
    return 0;
}

int DestroyAllChildSpaces(lua_State* L)
{
    Space* space = CheckSpace(L);
    // Flags the direct children only, not their own children. Nothing is unlinked here, so the
    // sibling chain stays whole during the walk.
    for (Space* child = space->firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->destroyRequested = true;
    return 0;
}

int SetPriority(lua_State* L)
{
    // Integers outside 32 bits are accepted and wrap: 4294967295 is stored as -1 and 4294967301 as
    // 5.
    lua_Integer priority = luaL_checkinteger(L, 2);
    // The low 32 bits.
    CheckSpace(L)->priority = static_cast<int32_t>(static_cast<uint32_t>(priority));
    return 0;
}

int GetPriority(lua_State* L)
{
    lua_pushinteger(L, CheckSpace(L)->priority);
    return 1;
}

int SetTimescale(lua_State* L)
{
    lua_Number scale = luaL_checknumber(L, 2);
    CheckSpace(L)->timeScale = scale;
    return 0;
}

int GetTimescale(lua_State* L)
{
    lua_pushnumber(L, CheckSpace(L)->timeScale);
    return 1;
}

// Methods first, then the first object of that name.
int Index(lua_State* L)
{
    // Checks the type only, not whether the space is alive: looking up a method on a destroyed
    // space still succeeds, and the error comes when the method calls CheckSpace.
    Lua::CheckBlock<SpaceUserdata>(L, 1, "Space");
    luaL_checkany(L, 2);
    luaL_getmetatable(L, "Space");
    lua_pushvalue(L, 2);
    // A method hides an object of the same name: an object called "Pause" is reachable through
    // FindFirstObject but not as space.Pause.
    if (lua_rawget(L, -2) != LUA_TNIL)
        return 1;
    // Drops the metatable and the nil, leaving the space and the key. A numeric key is then
    // converted to text, so space[5] looks for an object named "5".
    lua_settop(L, 2);
    Space* space = CheckSpace(L);
    size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    GameObject* object = FindObject(*space, key, length);
    if (object == nullptr)
        return luaL_error(L, "Attempt to index a nil value: Space has no member \"%s\"", key);
    object->PushLua(L);
    return 1;
}

// These go into the metatable itself, which makes "__index" the metamethod and lets Index find the
// others there by raw lookup. The null pair ends the list for luaL_setfuncs.
const luaL_Reg kSpaceMethods[] = {
    {"CreateObject", SpaceCreateObject},
    {"CreateObjectFromTable", SpaceCreateObject},
    {"CreateFromArchetype", SpaceCreateObject},
    {"AllObjects", AllObjects},
    {"AllObjectsWithName", AllObjectsWithName},
    {"FindFirstObject", FindFirstObject},
    {"LoadLevel", LoadLevel},
    {"ReloadLevel", ReloadLevel},
    {"Pause", Pause},
    {"Unpause", Unpause},
    {"CreateChildSpace", CreateChildSpace},
    {"GetParentSpace", GetParentSpace},
    {"GetChildSpaces", GetChildSpaces},
    {"Destroy", Destroy},
    {"DestroyAllChildSpaces", DestroyAllChildSpaces},
    {"SetPriority", SetPriority},
    {"GetPriority", GetPriority},
    {"SetTimescale", SetTimescale},
    {"GetTimescale", GetTimescale},
    {"__index", Index},
    {"GetAllObjects", AllObjects},
    {"GetAllObjectsWithName", AllObjectsWithName},
    {nullptr, nullptr},
};
} // namespace

Space* Space::CheckLua(lua_State* L, int index)
{
    SpaceUserdata* block = Lua::CheckBlock<SpaceUserdata>(L, index, "Space");
    // Address and identity are tested together before the pointer is handed out. luaL_error does
    // not return, so the line below is reached only for a live space.
    if (!Space::IsAlive(block->space, block->id))
        luaL_error(L, "Space was NULL!");
    return block->space;
}

// The variant that raises no error for a dead space: null stands both for a value of another type
// and for a space that is gone.
Space* Space::TestLua(lua_State* L, int index)
{
    SpaceUserdata* block = Lua::TestBlock<SpaceUserdata>(L, index, "Space");
    if (block == nullptr || !Space::IsAlive(block->space, block->id))
        return nullptr;
    return block->space;
}

void Space::RegisterLua(lua_State* L)
{
    luaL_checkstack(L, 2, nullptr);
    // Must run before the first PushLua, which looks this metatable up by name. On a repeated call
    // luaL_newmetatable pushes the existing table, and the same functions are set again.
    luaL_newmetatable(L, "Space");
    luaL_setfuncs(L, kSpaceMethods, 0);
    lua_pop(L, 1);
}

void Space::PushLua(lua_State* L)
{
    luaL_checkstack(L, 3, nullptr);
    lua_pushlightuserdata(L, this);
    int found = lua_rawget(L, LUA_REGISTRYINDEX);
    if (found == LUA_TUSERDATA)
    {
        // Scripts reach the registry: only this space's own userdata is taken as it.
        SpaceUserdata* block = Lua::TestBlock<SpaceUserdata>(L, -1, "Space");
        // Returns with the kept userdata on top of the stack. Reusing it means repeated pushes of
        // one space compare equal in scripts and work as the same table key.
        if (block != nullptr && block->space == this && block->id == id)
            return;
    }
    if (found != LUA_TNIL)
    {
        std::string text =
            "Space already exists in lua registry table as " + std::string(lua_typename(L, found));
        Debug::LogMessage("Space", Debug::Level::Warning, text.c_str());
    }
    lua_pop(L, 1);
    // Lua's memory arrives uninitialised, so placement new constructs the block in it. Lua owns
    // that memory, and the block needs no destructor.
    new (lua_newuserdata(L, sizeof(SpaceUserdata))) SpaceUserdata{this, id};
    luaL_setmetatable(L, "Space");
    lua_pushlightuserdata(L, this);
    // The copy goes to the registry, whose reference keeps the userdata from being collected; the
    // original stays on the stack as the result.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void Space::ReleaseLuaUserdata(Core::Game& game)
{
    // Before the Lua system has started, or after it closed, no script can hold this space.
    lua_State* state = Core::GetLuaState(game);
    if (state == nullptr)
        return;
    lua_checkstack(state, 2);
    lua_pushlightuserdata(state, this);
    lua_rawget(state, LUA_REGISTRYINDEX);
    // Only this space's own userdata is written to: scripts can put anything in the registry.
    SpaceUserdata* block = Lua::TestBlock<SpaceUserdata>(state, -1, "Space");
    // Scripts may hold the userdata long after the space is gone, so its pointer is cleared rather
    // than left dangling.
    if (block != nullptr && block->space == this)
        block->space = nullptr;
    lua_pop(state, 1);
    // The entry is removed whatever it held, so a later space at the same address starts without
    // one and PushLua logs no warning.
    lua_pushlightuserdata(state, this);
    lua_pushnil(state);
    lua_rawset(state, LUA_REGISTRYINDEX);
}
