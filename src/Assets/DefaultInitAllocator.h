#pragma once

#include <memory>
#include <new>

namespace AssetManager
{
// A std::allocator whose value-initialisation leaves the elements uninitialised, so that a vector of bytes
// can grow by resize() without clearing memory that a read overwrites at once.
template <class T> class DefaultInitAllocator : public std::allocator<T>
{
public:
    template <class U> struct rebind
    {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <class U> DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U> void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args> void construct(U* place, Args&&... args)
    {
        std::construct_at(place, std::forward<Args>(args)...);
    }
};
} // namespace AssetManager
