#pragma once

#include <cstddef>
#include <string>

struct lua_State;

// The tables and files of the nested archetype loads that enclose the running one, outermost first,
// kept per thread. An archetype that leads back to itself, through files, lists, overrides or
// children, ends with an error rather than a hang.
namespace Archetype
{
// One call of the loader: counts its nesting and pops what the call pushed onto the chain, also when
// an error leaves it.
class ChainGuard
{
public:
    ChainGuard();
    ~ChainGuard();
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;

private:
    size_t height;
};

// How many loader calls enclose this point, the running one included.
int Nesting();

void PushFile(const std::string& path);
void PushTable(const void* table);
bool FileOnChain(const std::string& path);
bool TableOnChain(const void* table);

// Raises the Lua error `text`, followed by the innermost file on the chain when there is one.
int RaiseWithFile(lua_State* L, const std::string& text);
} // namespace Archetype

// Puts a level file on the chain of nested archetype loads while it lives, so that loops through it
// and trees too deep are reported with its name.
class LevelFileScope
{
public:
    explicit LevelFileScope(const std::string& path);
    ~LevelFileScope();
    LevelFileScope(const LevelFileScope&) = delete;
    LevelFileScope& operator=(const LevelFileScope&) = delete;

private:
    size_t height;
};
