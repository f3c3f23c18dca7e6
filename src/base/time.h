#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tw {

using Duration = std::chrono::milliseconds;

/// A moment in UTC. Microseconds reach every four-digit year, which nanoseconds would not.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

/// What a feature asks for the time, so that a test can set it.
using Clock = std::function<Instant()>;

Instant now();

/// Whole seconds, or milliseconds, since 1970; 0 for anything earlier.
std::uint64_t unix_seconds(Instant instant = now());
std::uint64_t unix_millis(Instant instant = now());

/// "2026-01-31".
std::string format_date(Instant instant);

/// "2026-01-31T09:30:00", then `fraction_digits` (0 to 6) digits of the second, then `zone`.
std::string format_rfc3339(Instant instant, int fraction_digits = 0, std::string_view zone = "Z");

/// The first and the last moment of the four-digit years: what `format_rfc3339` writes outside them, `parse_rfc3339`
/// cannot read.
inline constexpr Instant kFirstRfc3339Time = std::chrono::sys_days(std::chrono::year(0) / 1 / 1);
inline constexpr Instant kLastRfc3339Time =
    std::chrono::sys_days(std::chrono::year(10'000) / 1 / 1) - std::chrono::microseconds(1);

/// In the largest unit that fits, for logs: "30s", "1.503ms", "512.4µs".
std::string format_duration(std::chrono::nanoseconds duration);

/// Exactly "YYYY-MM-DD", naming a day that exists.
std::optional<std::chrono::sys_days> parse_date(std::string_view text);

/// An RFC 3339 time, with any fraction and with "Z" or an offset, which may also leave out its colon.
std::optional<Instant> parse_rfc3339(std::string_view text);

/// Sleeps for `duration`. False, at once, when a stop is requested.
bool sleep_for(Duration duration, const std::stop_token& stop);

}  // namespace tw
