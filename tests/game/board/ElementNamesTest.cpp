// Element names as level files write them, and their values.
#include "game/board/ElementNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementNamesTest, TheEightNamesInValueOrder) {
    const char* names[] = {"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock", "Empty"};
    // The place in the array is the element's value.
    for (int value = 0; value < 8; ++value) {
        EXPECT_EQ(ParseElementName(names[value]), value);
        EXPECT_EQ(ElementName(value), names[value]);
    }
    EXPECT_EQ(ParseElementName("WATER"), 5);
    EXPECT_EQ(ParseElementName("rOcK"), 6);
    // Letter case is ignored, but the whole name must match: a trailing space, an extra letter or
    // a missing one gives no value.
    for (const char* other : {"", "Fier", "Fire ", "Firee", "Fir", "None"})
        EXPECT_FALSE(ParseElementName(other)) << other;
    // Values outside 0 to 7 have an empty name.
    EXPECT_EQ(ElementName(8), "");
    EXPECT_EQ(ElementName(-1), "");
}

}  // namespace
