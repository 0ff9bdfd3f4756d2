// String keys are traversed in the same order by every Lua state, whatever its address: the hash seed is
// a constant, so a demo that runs `pairs` over string keys replays the same way in every run.
#include <gtest/gtest.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <string>
#include <vector>

namespace
{
const char* const kOrder = "local t = {} for i = 1, 64 do t['key' .. i] = i end"
                           " local names = {} for k in pairs(t) do names[#names + 1] = k end"
                           " return table.concat(names, ',')";

std::string Order(lua_State* L)
{
    EXPECT_EQ(luaL_dostring(L, kOrder), LUA_OK);
    std::string order = lua_tostring(L, -1);
    lua_pop(L, 1);
    return order;
}
} // namespace

TEST(HashSeed, StatesAtOtherAddressesTraverseStringKeysAlike)
{
    std::vector<lua_State*> states;
    std::vector<std::vector<char>> spacers;
    for (int i = 0; i < 4; ++i)
    {
        // Allocations in between put each state somewhere else.
        spacers.emplace_back(static_cast<size_t>(1000 * (i + 1)));
        states.push_back(luaL_newstate());
        luaL_openlibs(states.back());
    }
    std::string first = Order(states[0]);
    for (size_t i = 1; i < states.size(); ++i)
    {
        EXPECT_NE(states[i], states[0]);
        EXPECT_EQ(Order(states[i]), first) << "state " << i;
    }
    for (lua_State* L : states)
        lua_close(L);
}
