#include "agents/scheduler.h"

#include "platform/log.h"

namespace tw::agents {

Scheduler::Scheduler(cloud::ClientSource source, Path tasks_folder)
    : source_(std::move(source)), tasks_folder_(std::move(tasks_folder)) {}

void Scheduler::start_agent_scheduler(const SchedulerConfig& config) {
    status_.exchange({.running = true,
                      .enabled = true,
                      .tick_seconds = static_cast<std::uint64_t>(config.tick / std::chrono::seconds(1)),
                      .lookahead_minutes = config.window.lookahead_minutes,
                      .backfill_minutes = config.window.backfill_minutes});
    thread_ = std::jthread([this, config](const std::stop_token& stop) { run(config, stop); });
}

void Scheduler::stop_agent_scheduler() {
    thread_.request_stop();
    status_.lock()->running = false;
}

void Scheduler::run(SchedulerConfig config, const std::stop_token& stop) {
    do {
        const auto client = source_();
        if (!client) continue;
        const auto time = now();
        const auto outcome = run_tick({*client, stop}, tasks_folder_, config.window, time);
        if (stop.stop_requested()) return;
        record(outcome ? *outcome : TickOutcome{.errors = {outcome.error().text}}, time);
        config.window.backfill_minutes = 0;
    } while (sleep_for(config.tick, stop));
}

void Scheduler::record(const TickOutcome& outcome, Instant time) {
    for (const auto& error : outcome.errors) {
        platform::print_error("[agent-scheduler] {}", error);
    }
    const auto status = status_.lock();
    status->last_tick_at = unix_seconds(time);
    if (outcome.launched > 0) status->last_work_at = status->last_tick_at;
    status->total_launched += outcome.launched;
    status->total_skipped += outcome.skipped;
    status->total_failed += outcome.failed;
    status->last_error = outcome.errors.empty() ? std::nullopt : std::optional(outcome.errors.back());
}

}  // namespace tw::agents
