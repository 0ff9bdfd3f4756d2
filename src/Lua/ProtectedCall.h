#pragma once

#include <string>
#include <utility>

struct lua_State;

namespace Lua
{
// Runs body(L) inside a Lua protected call, with Lua::Traceback as message handler, so that a Lua error
// raised by the engine's own calls into the state (a finalizer failing during a push, a failing
// metamethod) is logged at Error level in category "LuaSystem", `what` followed by the message, and the
// frame goes on. Answers whether the body ran to its end. Without a state the body runs directly. The
// engine's fatal errors pass through.
bool ProtectedCall(lua_State* L, const char* what, void (*body)(lua_State* L, void* data), void* data);

template <class Body> bool ProtectedCall(lua_State* L, const char* what, Body&& body)
{
    return ProtectedCall(
        L, what, [](lua_State* state, void* data) { (*static_cast<Body*>(data))(state); },
        static_cast<void*>(&body));
}
} // namespace Lua
