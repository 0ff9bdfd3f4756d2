#pragma once

#include <string>

struct lua_State;

// The compiled level and archetype chunks of one CreateObject call tree, by content path, so that a
// file named by many objects is read and compiled once per tree. Each object still runs the chunk.
// The chunks are dropped when the outermost tree ends, so a file changed between loads is read again.
namespace ChunkCache
{
// Open while a CreateObject call runs; the outermost one owns the chunks.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Drops the chunks when this is the outermost scope. Skipped when an error unwinds the call: the
    // chunks are then never read again and go when the next tree keeps its first chunk.
    void Close(lua_State* L);
};

// Pushes the chunk kept for the path and answers true; false, with the stack as it was, when none is kept.
bool Push(lua_State* L, const std::string& path);
// Keeps the chunk on top of the stack for the path while a scope is open.
void Store(lua_State* L, const std::string& path);

// Whether chunks are kept at all; off only to measure loads without the cache.
extern bool enabled;
} // namespace ChunkCache
