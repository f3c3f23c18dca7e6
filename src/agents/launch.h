#pragma once

#include "agents/client.h"
#include "base/coded_error.h"
#include "platform/path.h"
#include "platform/system.h"

/// Claiming a run and handing it to a worker, which outlives this program. A run that is claimed but cannot be handed
/// on is closed in the cloud, where it would otherwise be listed as running for ever.
namespace tw::agents {

/// The start of a calendar event that has an agent task bound to it.
struct Occurrence {
    std::string start_at;
    std::int64_t event_id = 0;
    std::int64_t task_id = 0;
    std::string title;
};

enum class Launch { Launched, Skipped };

/// Skips an occurrence that has been claimed before, and one whose task is switched off.
Result<Launch> claim_and_launch(const AgentClient& client, const Path& tasks_folder, const Occurrence& occurrence);

struct RunLaunch {
    std::int64_t run_id = 0;
    platform::ProcessId worker_pid = 0;
    std::string run_dir;
    bool claimed_by_other_device = false;

    static constexpr auto kJson =
        json::record("RunLaunch",
                     json::field("run_id", &RunLaunch::run_id),
                     json::field("worker_pid", &RunLaunch::worker_pid),
                     json::field("run_dir", &RunLaunch::run_dir),
                     json::field("claimed_by_other_device", &RunLaunch::claimed_by_other_device));
};

Coded<RunLaunch> run_now(const AgentClient& client, const Path& tasks_folder, std::int64_t task_id);

}  // namespace tw::agents
