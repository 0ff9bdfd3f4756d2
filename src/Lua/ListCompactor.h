#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace Lua
{
// Removes records from a list while the list is walked in order, moving each record at most once: the
// records kept so far lie at [0, kept), removed ones leave a gap [kept, next) that moves along with the
// walk, and Finish closes it. A removed or moved-from slot is reset to a value-initialised record at once,
// so code that goes over the whole list during the walk sees each live record exactly once. Records
// appended meanwhile lie beyond `next` and are walked in the same pass.
template <class List> class ListCompactor
{
public:
    // The position the walk looks at.
    size_t Next() const { return next; }
    // Keeps the record at Next() and goes on.
    void Keep(List& list)
    {
        if (kept != next)
        {
            list[kept] = std::move(list[next]);
            list[next] = {};
            ++moves;
        }
        ++kept;
        ++next;
    }
    // Removes the record at Next() and goes on.
    void Remove(List& list)
    {
        list[next] = {};
        ++next;
    }
    // The list was replaced while the walk was on: there is no gap in it, and the walk goes on at the
    // given position.
    void Restart(size_t position) { kept = next = position; }
    // Drops the gap; the list then holds the kept records, then those beyond the walk, in their order.
    void Finish(List& list)
    {
        if (kept < next)
        {
            list.erase(std::next(list.begin(), static_cast<std::ptrdiff_t>(kept)),
                       std::next(list.begin(), static_cast<std::ptrdiff_t>(next)));
            moves += list.size() - kept;
        }
        kept = next = 0;
    }
    // Records moved since construction (the work of the removals).
    size_t Moves() const { return moves; }

private:
    size_t kept = 0;
    size_t next = 0;
    size_t moves = 0;
};
} // namespace Lua
