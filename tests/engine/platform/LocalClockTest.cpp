// Tick strings: the calendar arithmetic, the injectable "now", and which texts are tick counts.
#include "engine/platform/LocalClock.h"

#include <gtest/gtest.h>

namespace {

using Engine::LocalClock;

// Tick 0 is the first moment of January 1 of year 1, so January 2 is exactly one TicksPerDay.
TEST(LocalClockTest, TicksCountFromYearOne) {
    EXPECT_EQ(LocalClock::TicksFromLocal(1, 1, 1), 0);
    EXPECT_EQ(LocalClock::TicksFromLocal(1, 1, 2), LocalClock::TicksPerDay);
    EXPECT_EQ(LocalClock::TicksFromLocal(1970, 1, 1), LocalClock::UnixEpochTicks);
    // February 29 lies between the two dates, which makes the distance two days. 2000 is divisible
    // by 400, so the rule that drops leap days in century years does not apply.
    EXPECT_EQ(LocalClock::TicksFromLocal(2000, 3, 1) - LocalClock::TicksFromLocal(2000, 2, 28),
              2 * LocalClock::TicksPerDay)
        << "2000 is a leap year";
    // The time part is 46800 + 2700 + 30 = 49530 seconds on top of midnight.
    EXPECT_EQ(LocalClock::TicksFromLocal(2024, 5, 17, 13, 45, 30),
              LocalClock::TicksFromLocal(2024, 5, 17) + (13 * 3600 + 45 * 60 + 30) * LocalClock::TicksPerSecond);
}

TEST(LocalClockTest, NowCanBeSetAndRestored) {
    {
        // The replacement holds until the end of this block. It returns a fixed time, so the two
        // reads below agree however long they take.
        Engine::ScopedLocalNow now([] { return LocalClock::TicksFromLocal(2025, 1, 2, 3, 4, 5); });
        EXPECT_EQ(LocalClock::NowTicks(), LocalClock::TicksFromLocal(2025, 1, 2, 3, 4, 5));
        EXPECT_EQ(LocalClock::NowTickString(), std::to_string(LocalClock::TicksFromLocal(2025, 1, 2, 3, 4, 5)));
    }
    // Back on the wall clock: somewhere after 2020 in local time.
    EXPECT_GT(LocalClock::NowTicks(), LocalClock::TicksFromLocal(2020, 1, 1));
}

// A minus sign is the only thing allowed besides digits. The largest 64-bit value parses, and one
// more gives no value instead of wrapping round to a negative count.
TEST(LocalClockTest, OnlyDecimalIntegersAreTickCounts) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ticks;
    };
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"638400000000000000", 638400000000000000},
        {"-5", -5},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12.5", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalClock::ParseTicks(c.text), c.ticks) << '"' << c.text << '"';
}

}  // namespace
