/*
 * Turns UTC instants into text and back, and sleeps in a way that a stop request can cut short.
 * Parsing goes from shape to range: a text must match a digit pattern before its numbers are read,
 * and only then are they checked against the calendar and the clock. Formatting floors an instant
 * to its day and treats the rest as time since midnight, which stays right before 1970. Nothing
 * here keeps state between calls.
 */
#include "base/time.h"

#include <fmt/core.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/text.h"

namespace tw {
namespace {

using namespace std::chrono;

/// Whether `text` is `pattern` with a digit for each '9'.
bool has_shape(std::string_view text, std::string_view pattern) {
    // Comparing the ranges also compares their lengths, so a match proves that every position in
    // the pattern exists in the text.
    return std::ranges::equal(text, pattern, [](char c, char p) { return p == '9' ? is_ascii_digit(c) : c == p; });
}

// Callers check the shape first, so the 0 for unreadable digits never stands in for a bad text.
unsigned digits_at(std::string_view text, std::size_t at, std::size_t count) {
    return parse_integer<unsigned>(text.substr(at, count)).value_or(0);
}

std::optional<minutes> parse_hours_and_minutes(std::string_view text) {
    // The shape has to be tested first: on a text shorter than three characters, reading at 3
    // would throw. "24:00" has the right shape but is refused, as 24 > 23.
    if (!has_shape(text, "99:99") || digits_at(text, 0, 2) > 23 || digits_at(text, 3, 2) > 59) return std::nullopt;
    return hours(digits_at(text, 0, 2)) + minutes(digits_at(text, 3, 2));
}

/// "Z", "+01:00", or "+0100" as ISO 8601's basic form and many services write it.
std::optional<minutes> parse_offset(std::string_view text) {
    if (text == "Z" || text == "z") return minutes(0);
    if (!text.starts_with('+') && !text.starts_with('-')) return std::nullopt;
    std::string hours_and_minutes(text.substr(1));
    // "+0130" leaves "0130", which becomes "01:30" and so 90 minutes; both forms then share one
    // range check.
    if (has_shape(hours_and_minutes, "9999")) hours_and_minutes.insert(2, ":");
    const auto offset = parse_hours_and_minutes(hours_and_minutes);
    return offset && text[0] == '-' ? -*offset : offset;
}

/// Takes ".123" off the start of `text`, if it is there.
microseconds take_fraction(std::string_view& text) {
    // A point without a digit after it stays in the text, where the offset parser then refuses it.
    if (!has_shape(text.substr(0, 2), ".9")) return microseconds(0);
    const auto end = std::min(text.find_first_not_of("0123456789", 1), text.size());
    std::string digits(text.substr(1, end - 1));
    // Pads or cuts to microseconds: "5" becomes "500000", while "1234567" becomes "123456", cut
    // and not rounded.
    digits.resize(6, '0');
    text.remove_prefix(end);
    return microseconds(digits_at(digits, 0, 6));
}

}  // namespace

Instant now() {
    return floor<microseconds>(system_clock::now());
}

std::uint64_t unix_seconds(Instant instant) {
    return unix_millis(instant) / 1000;
}

std::uint64_t unix_millis(Instant instant) {
    // The clamp comes before the cast, since a negative count would wrap to a huge unsigned
    // number.
    return static_cast<std::uint64_t>(floor<milliseconds>(std::max(instant, Instant{})).time_since_epoch().count());
}

std::string format_date(Instant instant) {
    // Flooring, unlike a cast that rounds towards zero, puts the last microsecond before 1970 in
    // 1969-12-31.
    const year_month_day date(floor<days>(instant));
    return fmt::format("{:04}-{:02}-{:02}",
                       static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::string format_rfc3339(Instant instant, int fraction_digits, std::string_view zone) {
    const hh_mm_ss time(instant - floor<days>(instant));
    // Always six digits with their point, cut to length below: 1503 µs gives ".001503", of which
    // three digits keep ".001". For 0 digits the point goes too.
    const auto fraction = fmt::format(".{:06}", time.subseconds().count());
    return fmt::format("{}T{:02}:{:02}:{:02}{}{}",
                       format_date(instant),
                       time.hours().count(),
                       time.minutes().count(),
                       time.seconds().count(),
                       fraction.substr(0, fraction_digits > 0 ? fraction_digits + 1 : 0),
                       zone);
}

std::optional<sys_days> parse_date(std::string_view text) {
    if (!has_shape(text, "9999-99-99")) return std::nullopt;
    const year_month_day date(
        year(static_cast<int>(digits_at(text, 0, 4))), month(digits_at(text, 5, 2)), day(digits_at(text, 8, 2)));
    // The shape lets "2026-02-30" through; this check refuses it.
    if (!date.ok()) return std::nullopt;
    return sys_days(date);
}

std::optional<Instant> parse_rfc3339(std::string_view text) {
    // The shortest time is 19 characters and a "Z". Testing the size first keeps the fixed
    // positions read below inside the text.
    if (text.size() < 20 || !contains("Tt ", text.substr(10, 1)) || !has_shape(text.substr(16, 3), ":99")) {
        return std::nullopt;
    }
    const auto date = parse_date(text.substr(0, 10));
    const auto time = parse_hours_and_minutes(text.substr(11, 5));
    const seconds second(digits_at(text, 17, 2));
    text.remove_prefix(19);
    const auto fraction = take_fraction(text);
    const auto offset = parse_offset(text);
    // Second 60, a leap second, is accepted and lands on the next minute: 23:59:60 reads as
    // 00:00:00 of the following day.
    if (!date || !time || !offset || second > seconds(60)) return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 09:30+01:00 is
    // 08:30 UTC.
    return *date + *time + second + fraction - *offset;
}

std::string format_duration(std::chrono::nanoseconds duration) {
    const auto count = static_cast<double>(duration.count());
    // Sizes run from large to small and the first that fits wins: 1503000 ns is below 1e9 but not
    // below 1e6, so it prints as "1.503ms". Zero and negative durations fall through to "ns".
    for (const auto& [size, unit] : {std::pair{1e9, "s"}, {1e6, "ms"}, {1e3, "µs"}}) {
        if (count >= size) return fmt::format("{}{}", count / size, unit);
    }
    return fmt::format("{}ns", duration.count());
}

bool sleep_for(Duration duration, const std::stop_token& stop) {
    // The wait adds the duration to a nanosecond clock, which a saturated value would overflow.
    constexpr Duration kLongest = years(100);
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // The predicate is never true, so a spurious wake-up goes back to waiting; only the time limit
    // or a stop ends the wait. The mutex is local because it guards nothing and the wait merely
    // needs one.
    std::condition_variable_any().wait_for(lock, stop, std::min(duration, kLongest), [] { return false; });
    return !stop.stop_requested();
}

}  // namespace tw
