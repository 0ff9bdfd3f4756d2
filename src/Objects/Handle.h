#pragma once

#include <cstdint>
#include <string>

// A generational slot-map handle: the slot in the low 32 bits, the generation in the high 32 bits.
struct Handle
{
    static constexpr uint32_t kNullSlot = 0xFFFFFFFFu;

    uint32_t slot = kNullSlot;
    uint32_t generation = 0;

    constexpr Handle() = default;
    constexpr Handle(uint32_t slotIndex, uint32_t slotGeneration)
        : slot(slotIndex), generation(slotGeneration)
    {
    }

    // Null only for slot 0xFFFFFFFF with generation 0; every other value counts as present.
    constexpr bool IsNull() const { return slot == kNullSlot && generation == 0; }
    // generation * 2^32 + slot.
    constexpr uint64_t Value() const { return (static_cast<uint64_t>(generation) << 32) | slot; }
    // The unsigned decimal of Value(), as handles appear in names and log lines.
    std::string ToString() const { return std::to_string(Value()); }

    friend constexpr bool operator==(const Handle&, const Handle&) = default;
};
