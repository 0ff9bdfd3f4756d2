/*
 * Tracks the files and tables being loaded in one thread-local stack, with a separate count of
 * running loader calls. Pushing has no matching pop: each guard or scope notes the height when it
 * is built and cuts the stack back to it when destroyed, so they must end in reverse order. The
 * lookups scan the whole stack.
 */
#include "Objects/ArchetypeChain.h"

#include "lauxlib.h"

#include <cassert>
#include <vector>

namespace Archetype
{
namespace
{
struct ChainEntry
{
    const void* table; // null for a file
    std::string path;  // empty for a table
};
thread_local std::vector<ChainEntry> chain;
thread_local int nesting = 0;

// The innermost file on the chain, or null.
const std::string* InnermostFile()
{
    for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
    {
        if (entry->table == nullptr)
            return &entry->path;
    }
    return nullptr;
}
} // namespace

ChainGuard::ChainGuard() : height(chain.size())
{
    ++nesting;
}

ChainGuard::~ChainGuard()
{
    assert(nesting > 0 && chain.size() >= height);
    --nesting;
    // Drops everything pushed since construction: with a height of 2, a chain grown to 5 entries
    // returns to 2.
    chain.resize(height);
}

int Nesting()
{
    return nesting;
}

void PushFile(const std::string& path)
{
    chain.push_back({nullptr, path});
}

void PushTable(const void* table)
{
    // A null pointer would make the entry count as a file with an empty path.
    assert(table != nullptr);
    chain.push_back({table, std::string()});
}

bool FileOnChain(const std::string& path)
{
    for (const ChainEntry& entry : chain)
    {
        if (entry.table == nullptr && entry.path == path)
            return true;
    }
    return false;
}

bool TableOnChain(const void* table)
{
    for (const ChainEntry& entry : chain)
    {
        if (entry.table == table)
            return true;
    }
    return false;
}

int RaiseWithFile(lua_State* L, const std::string& text)
{
    const std::string* file = InnermostFile();
    if (file == nullptr)
        return luaL_error(L, "%s", text.c_str());
    // The text goes through %s, so percent signs in it are printed as they are.
    return luaL_error(L, "%s, in \"%s\"", text.c_str(), file->c_str());
}

} // namespace Archetype

LevelFileScope::LevelFileScope(const std::string& path) : height(Archetype::chain.size())
{
    // The height was noted before this push, so the destructor removes this entry too; the nesting
    // count is unchanged.
    Archetype::PushFile(path);
}

LevelFileScope::~LevelFileScope()
{
    assert(Archetype::chain.size() >= height);
    Archetype::chain.resize(height);
}
