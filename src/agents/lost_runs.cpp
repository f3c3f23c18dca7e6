#include "agents/lost_runs.h"

#include <algorithm>

#include "agents/claim_notes.h"
#include "agents/report.h"
#include "platform/files.h"

namespace tw::agents {
namespace {

/// The cloud's record of the run; empty when it does not list it.
Result<std::optional<AgentRun>> cloud_record(const AgentClient& client, std::int64_t task_id, std::int64_t run_id) {
    TW_TRY(auto runs, client.recent_runs(task_id));
    const auto run = std::ranges::find(runs, run_id, &AgentRun::id);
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

/// The run as far as it is known here. Of a run that no worker took on, only the claim is: its request may never have
/// been written.
struct KnownRun {
    RunRequest request;
    bool started = true;
};

Result<KnownRun> known_run(const RunDirectory& directory) {
    if (!directory.has_worker_record()) {
        TW_TRY(const auto claim, directory.read_claim());
        if (claim) return KnownRun{{.run_id = claim->run_id, .task_id = claim->task_id}, false};
    }
    TW_TRY(auto request, directory.read_request());
    return KnownRun{std::move(request)};
}

/// A run that never started has no result to store: the cloud only learns that it is over.
Result<void> send_and_record(const AgentClient& client,
                             const RunDirectory& directory,
                             const KnownRun& run,
                             const RunResult& result,
                             std::uint32_t earlier_attempts = 0) {
    if (run.started) return report_and_record(client, directory, run.request, result, earlier_attempts);
    return record_report(directory, run.request, complete_unstarted_run(client, run.request, result), earlier_attempts);
}

/// The result is written first, so that the run is reported once even when the cloud cannot be reached.
Result<void> close_lost_run(const AgentClient& client, const RunDirectory& directory, std::string reason) {
    TW_TRY(const auto run, known_run(directory));
    TW_TRY(const auto record, cloud_record(client, run.request.task_id, run.request.run_id));
    // The worker told the cloud before it ended, though it could not write the result here.
    if (has_outcome(record)) return directory.write_run_result(result_of(*record));

    const RunResult result{.error = std::move(reason)};
    TW_CHECK(directory.write_run_result(result));
    return send_and_record(client, directory, run, result);
}

/// The report of a finished run as far as it went. Without a record the worker ended between its result and its
/// report, or it reported before records were kept; while it lives it may yet report.
Result<std::optional<ReportRecord>> report_so_far(const RunDirectory& directory) {
    TW_TRY(auto report, directory.read_report());
    if (report) return report;
    TW_TRY(const bool reporting, directory.has_live_worker());
    if (reporting) return std::nullopt;
    return ReportRecord{};
}

Result<void> report_again(const AgentClient& client, const RunDirectory& directory) {
    TW_TRY(const auto report, report_so_far(directory));
    if (!report || report->reported || report->given_up()) return {};
    TW_TRY(const auto run, known_run(directory));
    TW_TRY(const auto record, cloud_record(client, run.request.task_id, run.request.run_id));
    if (has_outcome(record)) return directory.record_report({.attempts = report->attempts, .reported = true});
    // Never reported, and unknown to the cloud: a run from before reports were recorded, long since out of its list.
    if (!record && report->attempts == 0) {
        return directory.record_report(
            {.attempts = kReportAttempts, .error = std::string("the cloud does not list the run")});
    }
    TW_TRY(const auto result, directory.read_run_result());
    return send_and_record(client, directory, run, result, report->attempts);
}

Result<void> follow_up(const AgentClient& client, const RunDirectory& directory) {
    if (directory.is_done()) return report_again(client, directory);
    const auto lost = directory.has_lost_its_worker();
    if (!lost) {
        return close_lost_run(client, directory, fmt::format("the worker's record is damaged: {}", lost.error()));
    }
    if (*lost) return close_lost_run(client, directory, std::string(kLostWorkerError));
    TW_TRY(const bool unstarted, directory.has_lost_its_launcher());
    if (unstarted) return close_lost_run(client, directory, std::string(kLostLaunchError));
    return {};
}

}  // namespace

std::vector<std::string> close_lost_runs(const AgentClient& client, const Path& tasks_folder) {
    auto errors = record_unanswered_claims(client, tasks_folder);
    const auto runs = platform::list_folder(tasks_folder / "runs");
    for (const auto& folder : runs.value_or(std::vector<Path>())) {
        if (!is_run_folder(folder)) continue;
        if (const auto followed = follow_up(client, RunDirectory{folder}); !followed) {
            errors.push_back(fmt::format("closing the run in {}: {}", to_text(folder), followed.error()));
        }
    }
    return errors;
}

}  // namespace tw::agents
