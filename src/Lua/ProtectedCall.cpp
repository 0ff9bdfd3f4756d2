#include "Lua/ProtectedCall.h"

#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

namespace Lua
{
namespace
{
struct Call
{
    void (*body)(lua_State*, void*);
    void* data;
};

int RunBody(lua_State* L)
{
    auto* call = static_cast<Call*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    call->body(L, call->data);
    return 0;
}
} // namespace

bool ProtectedCall(lua_State* L, const char* what, void (*body)(lua_State* L, void* data), void* data)
{
    if (L == nullptr)
    {
        body(L, data);
        return true;
    }
    Call call{body, data};
    const int top = lua_gettop(L);
    // Pushing C functions and light userdata allocates nothing, so nothing here can fail unprotected.
    if (lua_checkstack(L, 3) == 0)
        return false;
    lua_pushcfunction(L, Traceback);
    lua_pushcfunction(L, RunBody);
    lua_pushlightuserdata(L, &call);
    bool ran = lua_pcall(L, 1, 0, top + 1) == LUA_OK;
    if (!ran)
    {
        // Read without metamethods: nothing here may raise a second error.
        const char* message = lua_tostring(L, -1);
        std::string text = what;
        text += message != nullptr ? message : "(error object is not a string)";
        Debug::LogError("LuaSystem", text.c_str());
    }
    lua_settop(L, top);
    return ran;
}
} // namespace Lua
