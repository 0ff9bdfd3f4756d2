#include "Lua/CallDepth.h"

// The count of nested C calls is kept in the state, which the public interface does not show.
#include "lstate.h"

namespace Lua
{
int CCallsLeft(lua_State* L)
{
    return LUAI_MAXCCALLS - static_cast<int>(L->nCcalls);
}
} // namespace Lua
