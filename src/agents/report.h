#pragma once

#include "agents/client.h"
#include "agents/run_directory.h"

/// Telling the cloud how a run went.
namespace tw::agents {

/// The id of the workspace note that all runs of a task share.
std::string task_note_key(const std::optional<std::string>& task_local_id, std::int64_t task_id);

/// The content on one line of at most 240 characters and an ellipsis; without content, "run " and the status.
std::string run_summary_text(const std::optional<std::string>& content, RunStatus status);

/// Writes the request, status, result and history into the task's note, then completes the run. Each step is tried
/// whatever became of those before it, and the first error is returned.
Result<void> report_finished_run(const RunRequest& request, const RunResult& result);

/// The same through `client`, whose token serves in place of the request's.
Result<void> report_finished_run(const AgentClient& client, const RunRequest& request, const RunResult& result);

}  // namespace tw::agents
