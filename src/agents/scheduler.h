#pragma once

#include <thread>

#include "agents/tick.h"
#include "base/guarded.h"

namespace tw::agents {

inline constexpr std::string_view kSchedulerNote =
    "The in-app scheduler runs while Tidewell is open. Install the background runner (tw-agent-runner) for schedules "
    "that also fire while the app is closed.";

struct SchedulerConfig {
    Duration tick = std::chrono::seconds(kUsualTickSeconds);
    TickWindow window;  ///< Its backfill holds for the first tick only.
};

struct SchedulerStatus {
    bool running = false;
    bool enabled = false;
    std::uint64_t tick_seconds = 0;
    std::int64_t lookahead_minutes = 0;
    std::int64_t backfill_minutes = 0;
    std::optional<std::uint64_t> last_tick_at;
    std::optional<std::uint64_t> last_work_at;  ///< Of the last tick that launched a run.
    std::uint64_t total_launched = 0;
    std::uint64_t total_skipped = 0;
    std::uint64_t total_failed = 0;
    std::optional<std::string> last_error;  ///< Of the last tick.
    std::string_view note = kSchedulerNote;

    static constexpr auto kJson = json::record("SchedulerStatus",
                                               json::field("running", &SchedulerStatus::running),
                                               json::field("enabled", &SchedulerStatus::enabled),
                                               json::field("tick_seconds", &SchedulerStatus::tick_seconds),
                                               json::field("lookahead_minutes", &SchedulerStatus::lookahead_minutes),
                                               json::field("backfill_minutes", &SchedulerStatus::backfill_minutes),
                                               json::field("last_tick_at", &SchedulerStatus::last_tick_at),
                                               json::field("last_work_at", &SchedulerStatus::last_work_at),
                                               json::field("total_launched", &SchedulerStatus::total_launched),
                                               json::field("total_skipped", &SchedulerStatus::total_skipped),
                                               json::field("total_failed", &SchedulerStatus::total_failed),
                                               json::field("last_error", &SchedulerStatus::last_error),
                                               json::field("note", &SchedulerStatus::note));
};

/// Launches due runs while the application is open: at once, then at every tick at which someone is signed in.
class Scheduler {
public:
    Scheduler(cloud::ClientSource source, Path tasks_folder);

    void start_agent_scheduler(const SchedulerConfig& config);

    /// Ends the tick that is under way, and does not wait. Workers run on.
    void stop_agent_scheduler();

    [[nodiscard]] SchedulerStatus status() const { return status_.copy(); }

private:
    void run(SchedulerConfig config, const std::stop_token& stop);
    void record(const TickOutcome& outcome, Instant time);

    cloud::ClientSource source_;
    Path tasks_folder_;
    Guarded<SchedulerStatus> status_;
    std::jthread thread_;
};

}  // namespace tw::agents
