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

/// Completes a run that no worker took on as failed with the result's error, and writes no note: there is nothing to
/// store.
Result<void> complete_unstarted_run(const AgentClient& client, const RunRequest& request, const RunResult& result);

/// Reports, and records in the run's folder how that went, as attempt `earlier_attempts` + 1.
Result<void> report_and_record(const AgentClient& client,
                               const RunDirectory& directory,
                               const RunRequest& request,
                               const RunResult& result,
                               std::uint32_t earlier_attempts = 0);

/// Records the outcome of a report as attempt `earlier_attempts` + 1, and passes the outcome on with the run's id.
Result<void> record_report(const RunDirectory& directory,
                           const RunRequest& request,
                           const Result<void>& reported,
                           std::uint32_t earlier_attempts = 0);

}  // namespace tw::agents
