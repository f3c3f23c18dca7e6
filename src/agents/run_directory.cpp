#include "agents/run_directory.h"

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process_table.h"

namespace tw::agents {
namespace {

constexpr auto kRequestFile = "meta.json";
constexpr auto kResultFile = "result.json";
constexpr auto kDoneFile = "done";
constexpr auto kWorkerFile = "worker.json";
constexpr auto kReportFile = "report.json";
constexpr auto kClaimFile = "claim.json";

Result<void> write(const Path& file, std::string_view text) {
    auto written = platform::replace_file_reporting_step(file, text);
    if (written) return {};
    return fail(
        "{} {}: {}", written.error().at_rename ? "renaming into" : "writing", to_text(file), written.error().text);
}

/// Empty when the file does not exist.
template <class Record>
Result<std::optional<Record>> read_if_present(const Path& file) {
    TW_TRY(const auto text, context(platform::read_if_present(file), "reading " + to_text(file)));
    if (!text) return std::nullopt;
    return context(json::parse<Record>(*text), "parsing " + to_text(file));
}

/// Whether the process is the one that was recorded, and still alive.
bool is_alive(platform::ProcessId pid, std::optional<std::uint64_t> started) {
    return started && platform::process_start_time(pid) == started;
}

}  // namespace

RunDirectory RunDirectory::of_run(const Path& tasks_folder, std::int64_t run_id) {
    return {tasks_folder / "runs" / std::to_string(run_id)};
}

Result<void> RunDirectory::claim(std::int64_t run_id, std::int64_t task_id) const {
    const auto self = platform::process_id();
    return claim({run_id, task_id, self, platform::process_start_time(self)});
}

Result<void> RunDirectory::claim(const ClaimRecord& record) const {
    TW_CHECK(context(platform::create_folders(path, platform::Access::OwnerOnly), "creating run dir " + to_text(path)));
    // Another service may have used the same run id before, and its files would pass this run off as finished or lost.
    // Its claim goes first: until this one is in place, a later tick takes the run for unrecorded, whatever is left.
    for (const auto* stale : {kClaimFile, kDoneFile, kWorkerFile, kReportFile}) {
        TW_CHECK(context(platform::remove_file(path / stale), "removing " + to_text(path / stale)));
    }
    return write(path / kClaimFile, json::pretty(record));
}

Result<std::optional<ClaimRecord>> RunDirectory::read_claim() const {
    return read_if_present<ClaimRecord>(path / kClaimFile);
}

Result<void> RunDirectory::create(RunRequest request) const {
    TW_CHECK(context(platform::create_folders(path, platform::Access::OwnerOnly), "creating run dir " + to_text(path)));
    // Another service may have used the same run id before, and its marker would pass this run off as finished.
    TW_CHECK(context(platform::remove_file(path / kDoneFile), "removing " + to_text(path / kDoneFile)));
    request.jwt.clear();
    return write(path / kRequestFile, json::pretty(request));
}

Result<RunRequest> RunDirectory::read_request() const {
    const auto file = path / kRequestFile;
    TW_TRY(const auto text, context(platform::read_text_file(file), "reading " + to_text(file)));
    TW_TRY(auto request, context(json::parse<RunRequest>(text), "parsing " + to_text(file)));
    if (is_blank(request.jwt)) request.jwt = platform::get_env(kJwtVariable).value_or("");
    return request;
}

Result<void> RunDirectory::create_logs() const {
    for (const auto& log : {stdout_log(), stderr_log()}) {
        TW_CHECK(context(platform::replace_file(log, ""), "creating " + to_text(log)));
    }
    return {};
}

Result<void> RunDirectory::write_run_result(const RunResult& result) const {
    TW_CHECK(write(path / kResultFile, json::pretty(result)));
    return write(path / kDoneFile, json::name_of(status_of(result)));
}

bool RunDirectory::is_done() const {
    return platform::is_file(path / kDoneFile);
}

Result<void> RunDirectory::record_worker(platform::ProcessId pid) const {
    const WorkerRecord worker{pid, platform::process_start_time(pid)};
    return write(path / kWorkerFile, json::pretty(worker));
}

Result<RunResult> RunDirectory::read_run_result() const {
    TW_TRY(auto result, read_if_present<RunResult>(path / kResultFile));
    if (!result) return fail("{} does not exist", to_text(path / kResultFile));
    return std::move(*result);
}

bool RunDirectory::has_worker_record() const {
    return platform::path_exists(path / kWorkerFile);
}

Result<bool> RunDirectory::has_lost_its_worker() const {
    if (is_done()) return false;
    TW_TRY(const auto worker, read_if_present<WorkerRecord>(path / kWorkerFile));
    if (!worker) return false;
    // Read again after the look at the worker, which may have finished meanwhile.
    return !is_alive(worker->pid, worker->started) && !is_done();
}

Result<bool> RunDirectory::has_live_worker() const {
    TW_TRY(const auto worker, read_if_present<WorkerRecord>(path / kWorkerFile));
    return worker && is_alive(worker->pid, worker->started);
}

Result<bool> RunDirectory::has_lost_its_launcher() const {
    if (is_done() || has_worker_record()) return false;
    TW_TRY(const auto claim, read_claim());
    if (!claim) return false;
    // Read again after the look at the launcher, which may have started the worker meanwhile.
    return !is_alive(claim->launcher, claim->started) && !has_worker_record() && !is_done();
}

Result<void> RunDirectory::record_report(const ReportRecord& report) const {
    return write(path / kReportFile, json::pretty(report));
}

Result<std::optional<ReportRecord>> RunDirectory::read_report() const {
    return read_if_present<ReportRecord>(path / kReportFile);
}

}  // namespace tw::agents
