#pragma once

#include "Debug/Logger.h"
#include "Objects/Handle.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

// A generational slot map: elements lie in one dense array, handles name them through an index table.
// Pointers and references to elements hold only until the next store into or deletion from the map:
// growth moves every element and every deletion moves the last one. Keep the handle and resolve again.
template <class T> class Slotmap
{
public:
    static constexpr uint32_t kFree = 0xFFFFFFFFu;

    struct Entry
    {
        template <class... Args>
        explicit Entry(uint32_t slotIndex, Args&&... args)
            : value(std::forward<Args>(args)...), slot(slotIndex)
        {
        }

        T value;
        uint32_t slot; // the slot whose index entry points at this entry
    };

    // Iterates the elements in dense order.
    template <class Base, class V> class Iterator
    {
    public:
        explicit Iterator(Base position) : it(position) {}
        V& operator*() const { return it->value; }
        V* operator->() const { return &it->value; }
        Iterator& operator++()
        {
            ++it;
            return *this;
        }
        bool operator==(const Iterator& other) const { return it == other.it; }

    private:
        Base it;
    };
    using iterator = Iterator<typename std::vector<Entry>::iterator, T>;
    using const_iterator = Iterator<typename std::vector<Entry>::const_iterator, const T>;

    Slotmap() = default;
    Slotmap(const Slotmap&) = delete;
    Slotmap& operator=(const Slotmap&) = delete;

    // Releases the free list, then the index table, then the elements in dense order.
    ~Slotmap()
    {
        freeList.clear();
        freeList.shrink_to_fit();
        index.clear();
        index.shrink_to_fit();
        dense.clear(); // destroys front to back
    }

    // Stores the element (moved in).
    Handle Insert(T&& element)
    {
        Handle handle = AllocateSlot();
        dense.emplace_back(handle.slot, std::move(element));
        CheckInvariant(handle);
        return handle;
    }

    // Constructs an element in place from the arguments (for components: the owner's GameObjectHandle).
    // The slot is settled before the constructor runs; the constructor must not store into this map.
    template <class... Args> Handle Create(Args&&... args)
    {
        Handle handle = AllocateSlot();
        dense.emplace_back(handle.slot, std::forward<Args>(args)...);
        CheckInvariant(handle);
        return handle;
    }

    // The element, or null when the handle is null, stale or foreign. Marked elements still resolve.
    T* Get(Handle handle)
    {
        uint32_t position = Resolve(handle);
        return position == kFree ? nullptr : &dense[position].value;
    }
    const T* Get(Handle handle) const
    {
        uint32_t position = Resolve(handle);
        return position == kFree ? nullptr : &dense[position].value;
    }

    // The element; a handle that does not resolve is a fatal error, logged.
    T& at(Handle handle)
    {
        T* element = Get(handle);
        if (element == nullptr)
            ReportMiss();
        return *element;
    }

    // Deletes the element at once; does nothing for a handle that does not resolve.
    void Erase(Handle handle)
    {
        uint32_t position = Resolve(handle);
        if (position == kFree)
            return;
        uint32_t last = static_cast<uint32_t>(dense.size() - 1);
        if (position != last)
        {
            using std::swap;
            swap(dense[position].value, dense[last].value);
            dense[position].slot = dense[last].slot;
            index[dense[position].slot].dense = position;
        }
        dense.pop_back();
        FreeSlot(handle.slot);
        assert(position >= dense.size() || index[dense[position].slot].dense == position);
    }

    // Deletes every element whose destroyed flag is set; each hole takes the element that is last
    // at that moment. Returns how many went.
    uint32_t DeleteDestroyed()
    {
        uint32_t count = static_cast<uint32_t>(dense.size());
        uint32_t deleted = 0;
        uint32_t i = 0;
        while (i < count)
        {
            if (!dense[i].value.destroyed)
            {
                ++i;
                continue;
            }
            FreeSlot(dense[i].slot);
            --count;
            if (i != count)
            {
                // The marked element goes to the end and is destroyed there, so its destructor runs
                // on the real element rather than on a moved-from one.
                using std::swap;
                swap(dense[i].value, dense[count].value);
                dense[i].slot = dense[count].slot;
                index[dense[i].slot].dense = i;
            }
            dense.pop_back();
            ++deleted;
            assert(i >= dense.size() || index[dense[i].slot].dense == i);
        }
        return deleted;
    }

    uint32_t Count() const { return static_cast<uint32_t>(dense.size()); }

    // Exchanges the elements at two dense positions together with their slots, so that every handle still
    // names its own element (for sorting the dense array in place).
    void SwapPositions(uint32_t a, uint32_t b)
    {
        assert(a < dense.size() && b < dense.size());
        if (a == b)
            return;
        using std::swap;
        swap(dense[a].value, dense[b].value);
        swap(dense[a].slot, dense[b].slot);
        index[dense[a].slot].dense = a;
        index[dense[b].slot].dense = b;
    }

    // The handle of the element at a dense position.
    Handle HandleAt(uint32_t position) const
    {
        uint32_t slot = dense[position].slot;
        return Handle(slot, index[slot].generation);
    }

    // The element at a dense position, for iteration by index.
    T& operator[](uint32_t position) { return dense[position].value; }
    const T& operator[](uint32_t position) const { return dense[position].value; }

    iterator begin() { return iterator(dense.begin()); }
    iterator end() { return iterator(dense.end()); }
    const_iterator begin() const { return const_iterator(dense.begin()); }
    const_iterator end() const { return const_iterator(dense.end()); }

private:
    struct IndexEntry
    {
        uint32_t dense;
        uint32_t generation;
    };

    // The three tests: slot inside the table, slot in use, generation equal.
    uint32_t Resolve(Handle handle) const
    {
        if (handle.slot >= index.size())
            return kFree;
        const IndexEntry& entry = index[handle.slot];
        if (entry.dense >= dense.size() || entry.generation != handle.generation)
            return kFree;
        return entry.dense;
    }

    Handle AllocateSlot()
    {
        uint32_t position = static_cast<uint32_t>(dense.size());
        if (!freeList.empty())
        {
            uint32_t slot = freeList.back();
            freeList.pop_back();
            assert(index[slot].dense == kFree);
            index[slot].dense = position;
            return Handle(slot, index[slot].generation);
        }
        index.push_back(IndexEntry{position, 1});
        return Handle(static_cast<uint32_t>(index.size() - 1), 1);
    }

    void FreeSlot(uint32_t slot)
    {
        ++index[slot].generation; // wraps modulo 2^32
        index[slot].dense = kFree;
        freeList.push_back(slot);
    }

    void CheckInvariant([[maybe_unused]] Handle handle) const
    {
        assert(index[handle.slot].dense == dense.size() - 1);
        assert(dense.back().slot == handle.slot);
        assert(index.size() == dense.size() + freeList.size());
    }

    // Logged and raised as the engine's fatal error rather than a bare std::out_of_range.
    [[noreturn]] static void ReportMiss()
    {
        Debug::FatalError("Slotmap", "Slotmap::at() error: Handle out of range");
    }

    std::vector<Entry> dense;
    std::vector<IndexEntry> index;
    std::vector<uint32_t> freeList;
};
