#include "agents/tick.h"

#include <algorithm>
#include <tuple>

#include "agents/lost_runs.h"
#include "calendar/client.h"
#include "calendar/times.h"

namespace tw::agents {
namespace {

using namespace std::chrono;

/// Any count of minutes, cut to a length that can be added to a time.
minutes saturated(std::int64_t count) {
    constexpr auto kLongest = ceil<minutes>(years(10'000));
    return std::clamp(minutes(count), -kLongest, kLongest);
}

std::string window_text(Instant instant) {
    constexpr Instant kFirst = sys_days(year(1) / 1 / 1);
    constexpr Instant kLast = sys_days(year(10'000) / 1 / 1) - seconds(1);
    return format_rfc3339(std::clamp(instant, kFirst, kLast));
}

Result<std::vector<calendar::EventOut>> fetch_window_events(const AgentClient& client, Instant from, Instant until) {
    const calendar::CalendarClient calendar([&] { return client.service; }, client.stop);
    return context(calendar.fetch_calendar_events(window_text(from), window_text(until), std::nullopt),
                   "calendar fetch failed");
}

TickOutcome launch_due_occurrences(const AgentClient& client,
                                   const Path& tasks_folder,
                                   const std::vector<Occurrence>& due) {
    TickOutcome outcome;
    for (const auto& occurrence : due) {
        const auto launch = claim_and_launch(client, tasks_folder, occurrence);
        if (launch) {
            ++(*launch == Launch::Launched ? outcome.launched : outcome.skipped);
        } else {
            ++outcome.failed;
            outcome.errors.push_back(fmt::format(
                "{} (event {} at {}): {}", occurrence.title, occurrence.event_id, occurrence.start_at, launch.error()));
        }
    }
    return outcome;
}

}  // namespace

std::vector<Occurrence> collect_due_occurrences(const std::vector<calendar::EventOut>& events,
                                                Instant from,
                                                Instant until) {
    std::vector<Occurrence> due;
    for (const auto& event : events) {
        const auto start = calendar::parse_event_time(event.start_at);
        if (!event.agent_enabled || !event.agent_task_id || !start) continue;
        const auto second = floor<seconds>(*start);
        if (second < from || second > until) continue;
        due.push_back({event.start_at, event.id, *event.agent_task_id, event.title});
    }
    std::ranges::sort(due, {}, [](const Occurrence& one) { return std::tie(one.start_at, one.event_id); });
    return due;
}

Result<TickOutcome> run_tick(const AgentClient& client, const Path& tasks_folder, TickWindow window, Instant now) {
    const auto unclosed = close_lost_runs(client, tasks_folder);
    const Instant from = floor<seconds>(now);
    const auto until = from + saturated(window.lookahead_minutes);
    TW_TRY(const auto events, fetch_window_events(client, from - saturated(window.backfill_minutes), until));
    auto outcome = launch_due_occurrences(client, tasks_folder, collect_due_occurrences(events, from, until));
    outcome.errors.insert(outcome.errors.end(), unclosed.begin(), unclosed.end());
    return outcome;
}

}  // namespace tw::agents
