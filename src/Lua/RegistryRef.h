#pragma once

#include <cstdint>
#include <utility>

struct lua_State;

namespace Lua
{
// A reference into the Lua registry held by value: one integer, 0 while there is none. Moving hands the
// reference over and leaves 0 behind; assigning exchanges, so a reference assigned over goes to the
// source rather than being lost. Nothing is released on destruction, since that needs the state: the
// holder releases it explicitly, and a holder that ends with a reference still set reports the leak.
class RegistryRef
{
public:
    RegistryRef() = default;
    // Holds a reference that luaL_ref returned.
    explicit RegistryRef(int32_t reference) : ref(reference) {}
    RegistryRef(RegistryRef&& other) noexcept : ref(std::exchange(other.ref, 0)) {}
    RegistryRef& operator=(RegistryRef&& other) noexcept
    {
        std::swap(ref, other.ref);
        return *this;
    }
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;
    ~RegistryRef() = default;

    // The registry index; 0 when there is none.
    int32_t Get() const { return ref; }
    // Holds `reference` instead, releasing nothing.
    void Reset(int32_t reference = 0) { ref = reference; }
    // Frees the registry entry, when there is one, and holds none.
    void Release(lua_State* L);
    friend void swap(RegistryRef& a, RegistryRef& b) noexcept { std::swap(a.ref, b.ref); }

private:
    int32_t ref = 0;
};
} // namespace Lua
