#include "Lua/SaveFile.h"

#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Lua/LoadFile.h"
#include "Lua/Serializer.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>

namespace Lua
{
namespace
{
constexpr int kStackRoom = 8;
// A file written by the game runs about one instruction per entry and needs a few dozen bytes of
// memory per byte of text; these bounds leave ample room for that and stop anything else.
constexpr int64_t kInstructionsPerByte = 8;
constexpr int64_t kBaseInstructions = 1000000;
constexpr int kHookInterval = 1000;
constexpr int64_t kMemoryPerByte = 64;
constexpr int64_t kBaseMemory = 256 * 1024 * 1024;

struct LoadBudget
{
    lua_Alloc allocate = nullptr;
    void* user = nullptr;
    int64_t allocated = 0; // every byte of growth, freed or not, so that copying counts as work
    int64_t memoryLimit = 0;
    int64_t hooksLeft = 0;
};

void* BudgetAllocate(void* user, void* block, size_t oldSize, size_t newSize)
{
    auto* budget = static_cast<LoadBudget*>(user);
    int64_t before = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
    int64_t growth = static_cast<int64_t>(newSize) - before;
    // Only growth may fail: Lua counts on shrinking and freeing to succeed.
    if (growth > 0 && budget->allocated + growth > budget->memoryLimit)
        return nullptr;
    void* result = budget->allocate(budget->user, block, oldSize, newSize);
    if (result != nullptr && growth > 0)
        budget->allocated += growth;
    return result;
}

void CountHook(lua_State* L, lua_Debug*)
{
    void* user = nullptr;
    lua_getallocf(L, &user);
    auto* budget = static_cast<LoadBudget*>(user);
    if (--budget->hooksLeft < 0)
        luaL_error(L, "the save file runs too long");
}

// Installs the budget for the scope, with no string metatable, and restores everything at its end.
class Sandbox
{
public:
    Sandbox(lua_State* state, int64_t fileSize) : L(state)
    {
        budget.allocate = lua_getallocf(L, &budget.user);
        budget.memoryLimit = kBaseMemory + kMemoryPerByte * fileSize;
        budget.hooksLeft = (kBaseInstructions + kInstructionsPerByte * fileSize) / kHookInterval + 1;
        oldHook = lua_gethook(L);
        oldMask = lua_gethookmask(L);
        oldCount = lua_gethookcount(L);
        lua_setallocf(L, &BudgetAllocate, &budget);
        lua_sethook(L, &CountHook, LUA_MASKCOUNT, kHookInterval);

        lua_pushliteral(L, "");
        if (!lua_getmetatable(L, -1))
            lua_pushnil(L);
        stringMeta = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushnil(L);
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    }
    ~Sandbox()
    {
        lua_sethook(L, oldHook, oldMask, oldCount);
        lua_setallocf(L, budget.allocate, budget.user);
        lua_pushliteral(L, "");
        lua_rawgeti(L, LUA_REGISTRYINDEX, stringMeta);
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
        luaL_unref(L, LUA_REGISTRYINDEX, stringMeta);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    lua_State* L;
    LoadBudget budget;
    lua_Hook oldHook = nullptr;
    int oldMask = 0;
    int oldCount = 0;
    int stringMeta = LUA_NOREF;
};

void LoadFailed(const char* reason)
{
    Debug::GetLogger().Log("Lua", Debug::Level::Warning,
                           std::string("Failed to load save file: ") + (reason != nullptr ? reason : "?"));
}

// Serialises the data argument; an error says why it could never be written back.
int CheckSavable(lua_State* L)
{
    SerializeData(L, 1);
    return 0;
}

// Runs the loaded chunk on top of the stack, replacing it by its table or by nil.
void RunChunk(lua_State* L)
{
    // No globals: _ENV of a main chunk is its first upvalue.
    lua_newtable(L);
    if (lua_setupvalue(L, -2, 1) == nullptr)
        lua_pop(L, 1);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK)
    {
        LoadFailed(lua_tostring(L, -1));
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    if (!lua_istable(L, -1))
    {
        Debug::LogMessage("Lua", Debug::Level::Warning, "Failed to load save file: did not return a table");
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    // Data that could never be written again would make every later save fail.
    lua_pushcfunction(L, &CheckSavable);
    lua_pushvalue(L, -2);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
    {
        LoadFailed(lua_tostring(L, -1));
        lua_pop(L, 2);
        lua_pushnil(L);
    }
}
} // namespace

void PushSaveData(lua_State* L, const char* path)
{
    luaL_checkstack(L, kStackRoom, nullptr);
    if (path == nullptr)
    {
        lua_newtable(L);
        return;
    }
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    int64_t fileSize = error ? 0 : static_cast<int64_t>(size);
    {
        Sandbox sandbox(L, fileSize);
        int status = LoadFile(L, path, "t");
        if (status == LUA_OK)
        {
            RunChunk(L);
        }
        else
        {
            if (status != LUA_ERRFILE)
                LoadFailed(lua_tostring(L, -1));
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    }
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
    }
}

void PushSaveFileTable(lua_State* L)
{
    PushSaveFileTable(L, FileSystem::GetSavePath());
}

void PushSaveFileTable(lua_State* L, const char* path)
{
    luaL_checkstack(L, kStackRoom, nullptr);
    lua_newtable(L); // the proxy, which stays empty
    int proxy = lua_gettop(L);
    lua_createtable(L, 0, 2);
    int meta = lua_gettop(L);
    PushSaveData(L, path);
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &SaveFileLen, 1);
    lua_setfield(L, meta, "__len");
    lua_setfield(L, meta, "__index");
    lua_pushvalue(L, meta);
    if (path != nullptr)
        lua_pushstring(L, path);
    else
        lua_pushnil(L);
    lua_pushcclosure(L, &SaveFileNewIndex, 2);
    lua_setfield(L, meta, "__newindex");
    lua_setmetatable(L, proxy);
}

namespace
{
int Save(lua_State* L)
{
    luaL_checkstack(L, kStackRoom, nullptr);
    lua_settop(L, 3);
    int type = lua_type(L, 2);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        lua_pushvalue(L, 2);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        Debug::GetLogger().Log("Lua", Debug::Level::Info, "Saving (" + std::string(text, length) + ")...");
        lua_pop(L, 1);
    }
    else
    {
        Debug::LogMessage("Lua", Debug::Level::Info, "Saving...");
    }
    if (type == LUA_TNIL)
        luaL_error(L, "index is nil");
    if (type == LUA_TNUMBER && std::isnan(lua_tonumber(L, 2)))
        luaL_error(L, "index is NaN");

    if (lua_getfield(L, lua_upvalueindex(1), "__index") != LUA_TTABLE)
        luaL_error(L, "the save data is not a table");
    int data = lua_gettop(L);
    // Raises before anything changes when the value, or what it leaves in the data, cannot be saved.
    bool exact = false;
    std::string text = SerializeTableWith(L, data, 2, 3, exact);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, data);
    // A new key: written again now that the table holds it, in the order the table gives it.
    if (!exact)
        text = SerializeTableWith(L, data, 2, 3, exact);

    const char* path = lua_tostring(L, lua_upvalueindex(2));
    if (path == nullptr)
    {
        Debug::LogError("Lua", "Failed to get save file name or data");
        return 0;
    }
    int error = 0;
    bool opened = false;
    text.insert(0, "return ");
    text += '\n';
    if (!FileSystem::ReplaceFile(path, text, error, opened))
    {
        if (!opened)
            Debug::LogMessage("Lua", Debug::Level::Warning, "Failed to open save file");
        else
            Debug::GetLogger().Log("Lua", Debug::Level::Warning,
                                   "Failed to write save file: (" + std::to_string(error) + ")");
    }
    return 0;
}
} // namespace

int SaveFileNewIndex(lua_State* L)
{
    try
    {
        return Save(L);
    }
    catch (const std::bad_alloc&)
    {
        // Raised below, once the handler has ended; as with any failed write, the value may be in the data.
    }
    return luaL_error(L, "not enough memory to save");
}

int SaveFileLen(lua_State* L)
{
    lua_len(L, lua_upvalueindex(1));
    return 1;
}
} // namespace Lua
