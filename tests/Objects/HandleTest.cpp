/*
 * Pins how a handle packs two 32-bit numbers into one 64-bit value, the generation in the high
 * half and the slot in the low half, and how null checks, text and equality follow from both.
 */
#include "Objects/Handle.h"

#include <gtest/gtest.h>

TEST(HandleTest, DefaultIsNullWithItsValue)
{
    Handle handle;
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(handle.Value(), 4294967295u);
    EXPECT_EQ(handle.ToString(), "4294967295");
}

TEST(HandleTest, OnlyTheExactNullValueIsNull)
{
    struct Case
    {
        uint32_t slot;
        uint32_t generation;
        bool null;
        const char* text;
    };
    // The text is generation * 4294967296 + slot: slot 0xFFFFFFFF with generation 1 gives
    // 8589934591, one below slot 0 with generation 2.
    const Case cases[] = {
        {0xFFFFFFFFu, 0, true, "4294967295"},  {0, 1, false, "4294967296"},
        {0, 2, false, "8589934592"},           {0, 0, false, "0"},
        {0xFFFFFFFFu, 1, false, "8589934591"}, {3, 0xFFFFFFFFu, false, "18446744069414584323"},
    };
    for (const Case& c : cases)
    {
        Handle handle(c.slot, c.generation);
        EXPECT_EQ(handle.IsNull(), c.null) << c.text;
        EXPECT_EQ(handle.ToString(), c.text);
    }
}

TEST(HandleTest, EqualOnlyWhenSlotAndGenerationMatch)
{
    EXPECT_EQ(Handle(2, 5), Handle(2, 5));
    EXPECT_NE(Handle(2, 5), Handle(2, 6));
    EXPECT_NE(Handle(2, 5), Handle(3, 5));
}
