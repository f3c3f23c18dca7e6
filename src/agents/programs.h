#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "platform/path.h"
#include "platform/system.h"

/// Finding the three programs that have a part in a run.
namespace tw::agents {

/// `TW_AGENT_WORKER`; else beside this program, in the resources folder, or on `PATH`.
Result<Path> find_worker_program();

/// In the resources folder, around this program, or on `PATH`. The error lists the places tried.
Result<Path> find_twcli_program();

struct RunnerStatus {
    bool installed = false;
    std::optional<std::string> path;
    bool running = false;
    std::optional<platform::ProcessId> pid;
    std::optional<std::string> hint;

    static constexpr auto kJson = json::record("RunnerStatus",
                                               json::field("installed", &RunnerStatus::installed),
                                               json::field("path", &RunnerStatus::path),
                                               json::field("running", &RunnerStatus::running),
                                               json::field("pid", &RunnerStatus::pid),
                                               json::field("hint", &RunnerStatus::hint));
};

/// Whether the background runner is in the resources folder or beside this program, and whether it runs.
RunnerStatus background_runner_status();

}  // namespace tw::agents
