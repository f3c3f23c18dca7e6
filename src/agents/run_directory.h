#pragma once

#include "agents/records.h"
#include "base/json.h"
#include "platform/path.h"
#include "platform/system.h"

/// The folder through which a run is handed to the worker and back. It fills in this order: the claim, the request, the
/// worker's record, the two logs, the result, the "done" marker, and last the record of the report.
namespace tw::agents {

/// Hands the user's token to the worker and on to `twcli`.
inline constexpr auto kJwtVariable = "NIMBRA_JWT";
inline constexpr auto kBaseUrlVariable = "NIMBRA_BASE_URL";

struct RunRequest {
    std::int64_t run_id = 0;
    std::int64_t task_id = 0;
    std::optional<std::string> task_local_id;
    std::string prompt;
    std::optional<std::string> model_id;
    std::string base_url;
    std::string jwt;
    std::string scheduled_for;
    std::optional<std::string> device_id;

    static constexpr auto kJson = json::record("RunRequest",
                                               json::field("run_id", &RunRequest::run_id),
                                               json::field("task_id", &RunRequest::task_id),
                                               json::field("task_local_id", &RunRequest::task_local_id),
                                               json::field("prompt", &RunRequest::prompt),
                                               json::field("model_id", &RunRequest::model_id),
                                               json::field("base_url", &RunRequest::base_url),
                                               json::field("jwt", &RunRequest::jwt),
                                               json::field("scheduled_for", &RunRequest::scheduled_for),
                                               json::field("device_id", &RunRequest::device_id));
};

struct RunResult {
    std::optional<std::int64_t> exit_code;
    bool finished = false;  ///< Whether `twcli` was started and ran to its end.
    std::optional<std::string> summary;
    std::optional<std::string> content;
    std::optional<std::string> error;
    std::optional<json::Value> usage;
    std::optional<std::uint64_t> duration_ms;

    static constexpr auto kJson = json::record("RunResult",
                                               json::field("exit_code", &RunResult::exit_code),
                                               json::field("finished", &RunResult::finished),
                                               json::field("summary", &RunResult::summary),
                                               json::field("content", &RunResult::content),
                                               json::field("error", &RunResult::error),
                                               json::field("usage", &RunResult::usage),
                                               json::field("duration_ms", &RunResult::duration_ms));
};

/// An error in the result does not by itself make the run fail.
inline RunStatus status_of(const RunResult& result) {
    return result.finished && result.exit_code == 0 ? RunStatus::Succeeded : RunStatus::Failed;
}

/// The process that carries a run out. Its start time tells it apart from a later process that is given the same id.
struct WorkerRecord {
    platform::ProcessId pid = 0;
    std::optional<std::uint64_t> started;

    static constexpr auto kJson = json::record(
        "WorkerRecord", json::field("pid", &WorkerRecord::pid), json::field("started", &WorkerRecord::started));
};

/// A run that the cloud has granted, recorded before anything else is done for it, and the process that is launching
/// it: a run whose launcher ended before its worker was recorded has no worker that could end it.
struct ClaimRecord {
    std::int64_t run_id = 0;
    std::int64_t task_id = 0;
    platform::ProcessId launcher = 0;
    std::optional<std::uint64_t> started;

    static constexpr auto kJson = json::record("ClaimRecord",
                                               json::field("run_id", &ClaimRecord::run_id),
                                               json::field("task_id", &ClaimRecord::task_id),
                                               json::field("launcher", &ClaimRecord::launcher),
                                               json::field("started", &ClaimRecord::started));
};

/// How often a finished run is reported before the cloud's refusals are given up on: once by its worker, then once at
/// each later tick.
inline constexpr std::uint32_t kReportAttempts = 5;

/// How the reports of a finished run went, so that one that the cloud refused is tried again at later ticks.
struct ReportRecord {
    std::uint32_t attempts = 0;
    bool reported = false;
    std::optional<std::string> error;  ///< The last attempt's.

    [[nodiscard]] bool given_up() const { return !reported && attempts >= kReportAttempts; }

    static constexpr auto kJson = json::record("ReportRecord",
                                               json::field("attempts", &ReportRecord::attempts),
                                               json::field("reported", &ReportRecord::reported),
                                               json::field("error", &ReportRecord::error));
};

struct RunDirectory {
    Path path;

    static RunDirectory of_run(const Path& tasks_folder, std::int64_t run_id);

    /// Makes the owner-only folder, clears what an earlier run of the same id left, and records the claim, as made by
    /// this process unless the record names another. Until the claim is in place, the folder holds none.
    [[nodiscard]] Result<void> claim(std::int64_t run_id, std::int64_t task_id) const;
    [[nodiscard]] Result<void> claim(const ClaimRecord& record) const;
    /// Empty for a run that was claimed before claims were recorded.
    [[nodiscard]] Result<std::optional<ClaimRecord>> read_claim() const;

    /// Makes an owner-only folder that holds the request, without its token.
    [[nodiscard]] Result<void> create(RunRequest request) const;

    /// A blank token is taken from the environment.
    [[nodiscard]] Result<RunRequest> read_request() const;

    [[nodiscard]] Path stdout_log() const { return path / "stdout.log"; }
    [[nodiscard]] Path stderr_log() const { return path / "stderr.log"; }
    [[nodiscard]] Result<void> create_logs() const;

    [[nodiscard]] Result<void> write_run_result(const RunResult& result) const;
    [[nodiscard]] Result<RunResult> read_run_result() const;
    [[nodiscard]] bool is_done() const;

    /// Notes the worker that has just been started.
    [[nodiscard]] Result<void> record_worker(platform::ProcessId pid) const;
    [[nodiscard]] bool has_worker_record() const;

    /// Whether the recorded worker has ended without a result. False while nobody is recorded; an error when the record
    /// is damaged, since then no worker can be told apart.
    [[nodiscard]] Result<bool> has_lost_its_worker() const;

    /// Whether the recorded worker is still at work, after its result perhaps: false without a record.
    [[nodiscard]] Result<bool> has_live_worker() const;

    /// Whether the claim's launcher ended before any worker was recorded, so that no worker ever will be. False for a
    /// run that is done, and while nothing is recorded.
    [[nodiscard]] Result<bool> has_lost_its_launcher() const;

    [[nodiscard]] Result<void> record_report(const ReportRecord& report) const;
    /// Empty until a report has been recorded.
    [[nodiscard]] Result<std::optional<ReportRecord>> read_report() const;
};

}  // namespace tw::agents
