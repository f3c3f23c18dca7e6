#include "agents/lost_runs.h"

#include <algorithm>

#include "agents/report.h"
#include "platform/files.h"

namespace tw::agents {
namespace {

/// Enough to hold a recent run of a task.
constexpr std::int64_t kRunsToSearch = 100;

/// The cloud's record of the run; empty when it does not list it.
Result<std::optional<AgentRun>> cloud_record(const AgentClient& client, const RunRequest& request) {
    TW_TRY(auto runs, context(client.list_agent_runs(request.task_id, kRunsToSearch), "asking the cloud about it"));
    const auto run = std::ranges::find(runs, request.run_id, &AgentRun::id);
    if (run == runs.end()) return std::nullopt;
    return std::move(*run);
}

bool has_outcome(const std::optional<AgentRun>& record) {
    return record && record->status != json::name_of(RunStatus::Running);
}

/// The outcome that the cloud holds, as a result with the same status.
RunResult result_of(const AgentRun& record) {
    const bool succeeded = record.status == json::name_of(RunStatus::Succeeded);
    return {.exit_code = succeeded ? std::optional<std::int64_t>(0) : record.exit_code,
            .finished = succeeded,
            .summary = record.summary,
            .error = record.error};
}

/// The result is written first, so that the run is reported once even when the cloud cannot be reached.
Result<void> close_lost_run(const AgentClient& client, const RunDirectory& directory, std::string reason) {
    TW_TRY(const auto request, directory.read_request());
    TW_TRY(const auto record, cloud_record(client, request));
    // The worker told the cloud before it ended, though it could not write the result here.
    if (has_outcome(record)) return directory.write_run_result(result_of(*record));

    const RunResult result{.error = std::move(reason)};
    TW_CHECK(directory.write_run_result(result));
    return report_and_record(client, directory, request, result);
}

Result<void> report_again(const AgentClient& client, const RunDirectory& directory) {
    TW_TRY(const auto report, directory.read_report());
    // Without a record the worker has yet to report, or it reported before records were kept.
    if (!report || report->reported || report->given_up()) return {};
    TW_TRY(const auto request, directory.read_request());
    TW_TRY(const auto record, cloud_record(client, request));
    if (has_outcome(record)) return directory.record_report({.attempts = report->attempts, .reported = true});
    TW_TRY(const auto result, directory.read_run_result());
    return report_and_record(client, directory, request, result, report->attempts);
}

Result<void> follow_up(const AgentClient& client, const RunDirectory& directory) {
    if (directory.is_done()) return report_again(client, directory);
    const auto lost = directory.has_lost_its_worker();
    if (!lost) {
        return close_lost_run(client, directory, fmt::format("the worker's record is damaged: {}", lost.error()));
    }
    if (*lost) return close_lost_run(client, directory, std::string(kLostWorkerError));
    return {};
}

}  // namespace

std::vector<std::string> close_lost_runs(const AgentClient& client, const Path& tasks_folder) {
    std::vector<std::string> errors;
    const auto runs = platform::list_folder(tasks_folder / "runs");
    for (const auto& folder : runs.value_or(std::vector<Path>())) {
        if (const auto followed = follow_up(client, RunDirectory{folder}); !followed) {
            errors.push_back(fmt::format("closing the run in {}: {}", to_text(folder), followed.error()));
        }
    }
    return errors;
}

}  // namespace tw::agents
