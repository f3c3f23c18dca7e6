#include "tasks/task.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <tuple>

#include "base/text.h"

namespace tw::tasks {

Priority parse_priority(std::string_view text) {
    if (equals_ignoring_case(text, "low")) return Priority::Low;
    return equals_ignoring_case(text, "high") ? Priority::High : Priority::Medium;
}

bool same_content(const Task& a, const Task& b) {
    const auto content = [](const Task& task) {
        return std::tie(task.name, task.description, task.priority, task.completed, task.date);
    };
    return content(a) == content(b);
}

std::string format_change_time(Instant unclamped) {
    // A time that could not be read back would count as earlier than any other, and so lose the change it dates.
    const auto instant = std::clamp(unclamped, kFirstRfc3339Time, kLastRfc3339Time);
    int digits = 6;
    if (instant == std::chrono::floor<std::chrono::milliseconds>(instant)) digits = 3;
    if (instant == std::chrono::floor<std::chrono::seconds>(instant)) digits = 0;
    return format_rfc3339(instant, digits, "+00:00");
}

std::optional<Instant> parse_change_time(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto instant = parse_rfc3339(*text);
    return instant ? instant : parse_rfc3339(*text + "Z");
}

std::string change_time_after(const std::optional<std::string>& previous, Instant now) {
    const auto earlier = parse_change_time(previous);
    return format_change_time(earlier >= now ? *earlier + std::chrono::microseconds(1) : now);
}

std::string local_date(Instant instant) {
    return fmt::format("{:%Y-%m-%d}", fmt::localtime(static_cast<std::time_t>(unix_seconds(instant))));
}

}  // namespace tw::tasks
