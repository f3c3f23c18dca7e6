#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "base/time.h"

/// One entry of the personal task list.
namespace tw::tasks {

enum class Priority { Low, Medium, High };

constexpr auto json_names(Priority /*tag*/) {
    return json::names("low", "medium", "high");
}

struct Task {
    std::optional<std::string> local_id;  ///< Its identity, here and in the cloud.
    std::string name;
    std::string description;
    Priority priority = Priority::Medium;
    bool completed = false;
    std::string date;  ///< "YYYY-MM-DD".
    std::optional<std::string> updated_at;

    static constexpr auto kJson = json::record("Task",
                                               json::field("local_id", &Task::local_id),
                                               json::field("name", &Task::name),
                                               json::field("description", &Task::description).or_default(),
                                               json::field("priority", &Task::priority),
                                               json::field("completed", &Task::completed),
                                               json::field("date", &Task::date),
                                               json::field("updated_at", &Task::updated_at));
};

/// "low" and "high" in any letter case; anything else is medium.
Priority parse_priority(std::string_view text);

/// Whether the two read the same to the user.
bool same_content(const Task& a, const Task& b);

/// "2026-01-31T09:30:00.250+00:00", with as few of 0, 3 or 6 fraction digits as show it exactly. A time outside the
/// four-digit years is taken as the nearest one within them, so that what is written can always be read back.
std::string format_change_time(Instant instant);

/// A time without a zone is in UTC. One that is absent or unreadable is empty, which is earlier than any other.
std::optional<Instant> parse_change_time(const std::optional<std::string>& text);

/// The time for a change made at `now` to the version of time `previous`. That version may bear the cloud's clock, and
/// the change has to count as later also when this machine's clock is behind, except after the last moment that can
/// be written: a change to a version of that time gets the same time, and the cloud's copy wins the tie.
std::string change_time_after(const std::optional<std::string>& previous, Instant now);

/// The user's calendar date at `instant`.
std::string local_date(Instant instant);

}  // namespace tw::tasks
