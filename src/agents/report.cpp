#include "agents/report.h"

#include "agents/client.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/endpoint.h"
#include "crypto/hash.h"

namespace tw::agents {
namespace {

constexpr std::string_view kNoteNamespace = "8b6f2c11-4e3f-5b92-a761-d08c2ef51b44";
constexpr std::size_t kLongestContentBytes = 512 * 1024;
constexpr std::size_t kLongestErrorBytes = 2000;
constexpr std::size_t kLongestSummary = 240;
constexpr std::size_t kLongestHistory = 100;

std::string note_uuid(std::string_view name) {
    return crypto::name_based_uuid(*Uuid::parse(kNoteNamespace), name).text();
}

template <class T>
json::Value or_null(const std::optional<T>& value) {
    return value ? json::Value(*value) : json::Value();
}

/// What is sent about one run.
struct Report {
    const RunRequest& request;
    const RunResult& result;
    const RunStatus status = status_of(result);
    const std::string note_id = task_note_key(request.task_local_id, request.task_id);
    const std::string run_entry_id = note_uuid(fmt::format("{}/run/{}", note_id, request.run_id));

    [[nodiscard]] json::Value request_note() const {
        return {
            {"entry_id", run_entry_id}, {"prompt_chars", 0}, {"run_id", request.run_id}, {"task_id", request.task_id}};
    }

    /// The run's outcome, with the members of `more`.
    [[nodiscard]] json::Value outcome(json::Value more) const {
        more["exit_code"] = or_null(result.exit_code);
        more["run_id"] = request.run_id;
        more["status"] = json::name_of(status);
        return more;
    }

    [[nodiscard]] json::Value status_note() const { return outcome({{"finished", result.finished}}); }

    [[nodiscard]] json::Value result_note() const {
        auto note = outcome({{"duration_ms", or_null(result.duration_ms)},
                             {"entry_id", run_entry_id},
                             {"error", or_null(result.error)},
                             {"usage", or_null(result.usage)}});
        if (result.content) note["content"] = utf8::first_bytes(*result.content, kLongestContentBytes);
        return note;
    }

    [[nodiscard]] json::Value history_entry() const {
        return outcome({{"entry_id", run_entry_id},
                        {"finished_at", format_rfc3339(now())},
                        {"summary", run_summary_text(result.content, status)}});
    }

    [[nodiscard]] CompleteRunBody completion(bool result_is_stored) const {
        CompleteRunBody body{.status = status,
                             .exit_code = result.exit_code,
                             .error = result.error,
                             .summary = run_summary_text(result.content, status),
                             .artifact_bytes = result.content ? std::ssize(*result.content) : 0};
        if (!body.error && status == RunStatus::Failed && result.content) {
            body.error = utf8::first_bytes(*result.content, kLongestErrorBytes);
        }
        if (result_is_stored) body.artifact_note_id = note_id;
        return body;
    }
};

Result<void> extend_history(const AgentClient& client, const Report& report) {
    TW_TRY(const auto stored, client.workspace_read(report.note_id, "history"));
    auto history = json::Value::array();
    if (stored) history = stored->is_array() ? *stored : json::Value::array({*stored});
    history.push_back(report.history_entry());
    if (history.size() > kLongestHistory) history.erase(history.begin(), history.end() - kLongestHistory);
    return client.workspace_write(report.note_id, "history", history);
}

}  // namespace

std::string task_note_key(const std::optional<std::string>& task_local_id, std::int64_t task_id) {
    const auto key = unless_blank(task_local_id).value_or(std::to_string(task_id));
    return note_uuid(fmt::format("task:{}", trim(key)));
}

std::string run_summary_text(const std::optional<std::string>& content, RunStatus status) {
    if (!content || is_blank(*content)) return fmt::format("run {}", json::name_of(status));
    std::string line;
    for (const char c : trim(*content)) {
        const bool is_gap = c == ' ' || c == '\n';
        if (!is_gap || !line.ends_with(' ')) line += is_gap ? ' ' : c;
    }
    const auto start = utf8::first_characters(line, kLongestSummary);
    return start.size() == line.size() ? line : std::string(start) + "…";
}

Result<void> report_finished_run(const RunRequest& request, const RunResult& result) {
    if (is_blank(request.jwt)) return fail("no JWT available for the run");
    return report_finished_run(
        AgentClient{{cloud::resolve_nimbra_base_url(), std::string(trim(request.jwt))}}, request, result);
}

Result<void> report_finished_run(const AgentClient& client, const RunRequest& request, const RunResult& result) {
    const Report report{request, result};

    const auto requested = client.workspace_write(report.note_id, "request", report.request_note());
    const auto stated = client.workspace_write(report.note_id, "status", report.status_note());
    const auto stored = client.workspace_write(report.note_id, "result", report.result_note());
    const auto recorded = extend_history(client, report);
    const auto completed = client.complete_agent_run(request.run_id, report.completion(stored.has_value()));
    for (const auto& step : {requested, stated, stored, recorded, completed}) {
        TW_CHECK(step);
    }
    return {};
}

Result<void> complete_unstarted_run(const AgentClient& client, const RunRequest& request, const RunResult& result) {
    return client.complete_agent_run(request.run_id, Report{request, result}.completion(false));
}

Result<void> report_and_record(const AgentClient& client,
                               const RunDirectory& directory,
                               const RunRequest& request,
                               const RunResult& result,
                               std::uint32_t earlier_attempts) {
    return record_report(directory, request, report_finished_run(client, request, result), earlier_attempts);
}

Result<void> record_report(const RunDirectory& directory,
                           const RunRequest& request,
                           const Result<void>& reported,
                           std::uint32_t earlier_attempts) {
    const ReportRecord record{.attempts = earlier_attempts + 1,
                              .reported = reported.has_value(),
                              .error = reported ? std::nullopt : std::optional(reported.error().text)};
    auto recorded = directory.record_report(record);
    TW_CHECK(context(reported, fmt::format("could not report run {}", request.run_id)));
    return recorded;
}

}  // namespace tw::agents
