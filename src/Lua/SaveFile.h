#pragma once

struct lua_State;

// The save file: a Lua chunk returning one table, seen by scripts as the proxy table os.SaveFile.
// Reading a field reads the saved data; assigning one stores it and rewrites the whole file.
namespace Lua
{
// Pushes the proxy for the file at FileSystem::GetSavePath, loading the file.
void PushSaveFileTable(lua_State* L);
// The same for the file at `path`; null means no save file (data kept in memory only).
void PushSaveFileTable(lua_State* L, const char* path);
// Pushes the table that the file at `path` returns, or a new empty table when it is missing or does not
// load (with a Warning). The file runs as text only, with no globals and no string methods, within an
// instruction and a memory budget, so it can build values but reach nothing of the game.
void PushSaveData(lua_State* L, const char* path);

// __newindex of the proxy (upvalues: the metatable, the path or nil): refuses a value that cannot be
// saved with a Lua error, otherwise stores it and writes the file.
int SaveFileNewIndex(lua_State* L);
// __len of the proxy (upvalue: the data table).
int SaveFileLen(lua_State* L);
} // namespace Lua
