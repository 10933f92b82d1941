// Local wall-clock time as ticks; the one place that reads the wall clock for the game.
#include "engine/platform/LocalClock.h"

#include <charconv>
#include <ctime>

namespace Engine {

namespace {

LocalClock::NowFunction& NowOverride() {
    static LocalClock::NowFunction now;
    return now;
}

// Days from 0001-01-01 to the given date (Howard Hinnant's civil-days algorithm, shifted).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysSince1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysSince1970 + 719162;  // 719162 days from 0001-01-01 to 1970-01-01
}

}  // namespace

std::int64_t LocalClock::NowTicks() {
    if (NowOverride()) return NowOverride()();
    return LocalTicks(std::chrono::system_clock::now());
}

std::string LocalClock::NowTickString() { return std::to_string(NowTicks()); }

void LocalClock::SetNow(NowFunction now) { NowOverride() = std::move(now); }

std::int64_t LocalClock::LocalTicks(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch =
        duration_cast<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(time.time_since_epoch());
    const std::time_t seconds = system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return UnixEpochTicks + sinceEpoch.count() + static_cast<std::int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

std::int64_t LocalClock::TicksFromLocal(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * TicksPerDay + (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond;
}

std::optional<std::int64_t> LocalClock::ParseTicks(std::string_view text) {
    if (text.empty()) return 0;
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+' or spaces, which is the form we write.
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace Engine
