#pragma once

#include "Objects/ArchetypeChain.h"
#include "Objects/GameObjectHandle.h"

#include <string>

struct lua_State;

// Builds game objects from archetype values: level and archetype files, object tables, overrides
// and lists. Every function runs on the loop thread with the game's Lua state.

// How an archetype table (at stack index 2) is read.
enum class ArchetypeKind
{
    Object = 0,
    Override = 1,
    List = 2,
    Empty = 3,
    Invalid = 4
};

ArchetypeKind ClassifyArchetypeTable(lua_State* L);

// Space:CreateObject(space, value): the objects' userdata, one result per object made at the top level.
int SpaceCreateObject(lua_State* L);

// Applies the object table at `index` to the object. On failure the message is left on top of the
// stack and the answer is false.
bool ApplyOverrides(lua_State* L, const GameObjectHandle& object, int index);

// Calls "Set" + key on the component reference on top of the stack for every pair of the member table
// at `index`. On failure the message is left on top of the stack and the answer is false.
bool ApplyMembersFromTable(lua_State* L, int index);

// Loads a level or archetype file as text, with the shared read-only environment; on success the chunk
// is on top of the stack.
bool LoadChunkReadOnly(lua_State* L, const char* path);

// The text of the error value at the index, read without metamethods.
std::string LoaderErrorText(lua_State* L, int index);

// Runs an archetype file; its result is left on the stack and its Lua type returned, or -1 with the
// stack as before.
int LoadArchetypeFile(lua_State* L, const char* path);
