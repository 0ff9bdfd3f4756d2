#pragma once

#include <cstdint>
#include <initializer_list>

struct lua_State;

// Small stack helpers shared by every script binding. Relative indices are made absolute before anything
// is pushed.
namespace Lua
{
// An absent argument gives the default; any other non-boolean value, nil included, is an argument error.
bool OptBoolean(lua_State* L, int index, bool defaultValue);

// The number argument at `index` as a float, or an argument error.
float CheckFloat(lua_State* L, int index);
// The optional number argument at `index` as a float; an absent or nil argument gives the default.
float OptFloat(lua_State* L, int index, float defaultValue);

// Logs `text` as a Warning in category "Physics", where the script setters report the values they
// refuse; the caller keeps the old value.
void RefuseValue(const char* text);
// True when every value is finite; otherwise refuses with `text` and returns false.
bool AllFinite(std::initializer_list<float> values, const char* text);

// Pushes one table holding strings[0 .. count-1] at 1 .. count (a null pointer leaves a nil).
void PushStringArray(lua_State* L, const char* const* strings, int count);

// Pushes t[1] .. t[n] of the table at index, n being its length as the length operator gives it (so __len
// and __index count); returns n, which may be below 1 (nothing pushed).
int32_t UnpackTable(lua_State* L, int index);

// Sets every pair of the table at `from` into the table at `to`, honouring the target's __newindex.
void CopyTable(lua_State* L, int from, int to);

// Message handler: pushes the traceback of L with the error value (a string or number) as its message.
int Traceback(lua_State* L);

// Pushes the one shared read-only environment of level and archetype chunks, building it the first time.
void PushReadOnlyTable(lua_State* L);

// __newindex of the read-only environment: raises an error without a position.
int ReadOnlyNewIndex(lua_State* L);
} // namespace Lua
