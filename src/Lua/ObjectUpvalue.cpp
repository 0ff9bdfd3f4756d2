/*
 * Wraps engine pointers in full userdata blocks for closures to carry, and gives a pointer back
 * only after the block's type, size, tag and kind have matched.
 */
#include "Lua/ObjectUpvalue.h"

#include "lauxlib.h"
#include "lua.h"

namespace Lua
{
namespace
{
constexpr uint64_t kTag = 0x5153'5550'5641'4c55ULL;

struct ObjectBlock
{
    void* object;
    uint64_t tag;
    uint32_t kind;
};
} // namespace

void PushObjectUpvalue(lua_State* L, void* object, UpvalueKind kind)
{
    luaL_checkstack(L, 1, nullptr);
    auto* block = static_cast<ObjectBlock*>(lua_newuserdata(L, sizeof(ObjectBlock)));
    *block = ObjectBlock{object, kTag, static_cast<uint32_t>(kind)};
}

void* CheckObjectUpvalue(lua_State* L, int index, UpvalueKind kind, const char* what)
{
    auto* block = static_cast<ObjectBlock*>(lua_touserdata(L, index));
    // The order matters: a light userdata or a block of another size is turned away before its
    // fields are read.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(ObjectBlock) ||
        block->tag != kTag || block->kind != static_cast<uint32_t>(kind) || block->object == nullptr)
        luaL_error(L, "%s has lost its engine object", what);
    return block->object;
}
} // namespace Lua
