// The local-time helper behind tick strings: the local wall-clock time as a count of 100 ns ticks
// since 0001-01-01 00:00:00. Nothing else in the game reads the wall clock, so tests replace "now".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class LocalClock {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;
    // 1970-01-01 00:00:00 in ticks.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // Returns the current local time in ticks.
    using NowFunction = std::function<std::int64_t()>;

    // The current local time in ticks, from the wall clock or from the function a test set.
    static std::int64_t NowTicks();
    // NowTicks() as a tick string.
    static std::string NowTickString();

    // Replaces "now"; an empty function restores the wall clock.
    static void SetNow(NowFunction now);

    // A system time point as local ticks, through the time zone of the machine.
    static std::int64_t LocalTicks(std::chrono::system_clock::time_point time);
    // The ticks of a local calendar time (proleptic Gregorian calendar, years 1 to 9999).
    static std::int64_t TicksFromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // A tick string as a number: "" is 0, a signed decimal 64-bit integer is its value, anything
    // else is nothing.
    static std::optional<std::int64_t> ParseTicks(std::string_view text);
};

// Sets "now" for a scope (tests) and restores the wall clock afterwards.
class ScopedLocalNow {
public:
    explicit ScopedLocalNow(LocalClock::NowFunction now) { LocalClock::SetNow(std::move(now)); }
    ~ScopedLocalNow() { LocalClock::SetNow({}); }
    ScopedLocalNow(const ScopedLocalNow&) = delete;
    ScopedLocalNow& operator=(const ScopedLocalNow&) = delete;
};

}  // namespace Engine
