#pragma once

#include <vector>

#include "agents/launch.h"
#include "calendar/records.h"

/// One look at the calendar: the work that the application's scheduler and the background runner share. Neither keeps
/// a memory of earlier ticks, because the cloud grants each claim only once.
namespace tw::agents {

inline constexpr std::uint64_t kUsualTickSeconds = 60;
inline constexpr std::uint64_t kShortestTickSeconds = 5;

struct TickWindow {
    std::int64_t lookahead_minutes = 10;  ///< How far ahead an event may start and be due.
    std::int64_t backfill_minutes = 5;    ///< Widens only what is fetched: an event that has started is never due.
};

struct TickOutcome {
    std::uint64_t launched = 0;
    std::uint64_t skipped = 0;
    std::uint64_t failed = 0;
    std::vector<std::string> errors;  ///< One for each failure, naming its occurrence.
};

/// The events with an agent switched on that start from `from` to `until`, both included; by start, then by id.
std::vector<Occurrence> collect_due_occurrences(const std::vector<calendar::EventOut>& events,
                                                Instant from,
                                                Instant until);

/// Closes the runs whose worker was lost, then claims and launches all that is due. Fails only when the calendar cannot
/// be fetched.
Result<TickOutcome> run_tick(const AgentClient& client, const Path& tasks_folder, TickWindow window, Instant now);

}  // namespace tw::agents
