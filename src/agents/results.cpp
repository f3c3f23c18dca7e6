#include "agents/results.h"

#include <algorithm>
#include <limits>

#include "agents/run_directory.h"
#include "base/text.h"

namespace tw::agents {
namespace {

constexpr auto kListFailed = "list_failed";
constexpr std::int64_t kRunsForPending = 100;
constexpr std::int64_t kRunsForDetail = 200;

/// Fills `pending_local` and `not_reported`.
void sort_out_finished_runs(AgentRunList& list, const Path& tasks_folder) {
    for (const auto& run : list.runs) {
        const auto directory = RunDirectory::of_run(tasks_folder, run.id);
        if (run.status != json::name_of(RunStatus::Running) || !directory.is_done()) continue;
        const auto report = directory.read_report().value_or(std::nullopt);
        (report && report->given_up() ? list.not_reported : list.pending_local).push_back(run.id);
    }
}

std::optional<std::string> name_of_task(const std::vector<AgentTask>& tasks, std::optional<std::int64_t> task_id) {
    const auto task = std::ranges::find_if(tasks, [&](const AgentTask& one) { return one.id == task_id; });
    if (task == tasks.end()) return std::nullopt;
    return task->name;
}

json::Value member_or_null(const json::Value& object, std::string_view key) {
    const auto* member = json::find(object, {key});
    return member ? *member : json::Value();
}

}  // namespace

Coded<AgentRunList> run_list(const AgentClient& client, const Path& tasks_folder, const AgentRunListArgs& args) {
    TW_TRY(auto runs, with_code(kListFailed, client.list_agent_runs(args.task_id, args.limit)));
    AgentRunList list{.runs = std::move(runs)};
    sort_out_finished_runs(list, tasks_folder);
    return list;
}

Coded<ArtifactList> pending_artifacts(const AgentClient& client) {
    TW_TRY(const auto runs, with_code(kListFailed, client.list_agent_runs(std::nullopt, kRunsForPending)));
    // The results are worth showing also without their tasks' names.
    const auto tasks = client.list_agent_tasks().value_or(std::vector<AgentTask>());

    ArtifactList list;
    for (const auto& run : runs) {
        const auto note_id = unless_blank(run.artifact_note_id);
        if (run.status != json::name_of(RunStatus::Succeeded) || run.acknowledged_at || !note_id) continue;
        list.artifacts.push_back({.run_id = run.id,
                                  .task_id = run.task_id,
                                  .task_name = name_of_task(tasks, run.task_id),
                                  .note_id = *note_id,
                                  .bytes = run.artifact_bytes,
                                  .summary = run.summary,
                                  .finished_at = run.finished_at,
                                  .scheduled_for = run.scheduled_for});
        const auto room = std::numeric_limits<std::int64_t>::max() - list.total_bytes;
        list.total_bytes += std::clamp<std::int64_t>(run.artifact_bytes, 0, room);
    }
    list.count = list.artifacts.size();
    return list;
}

Coded<ArtifactDetail> artifact_detail(const AgentClient& client, std::int64_t run_id) {
    TW_TRY(const auto runs, with_code(kListFailed, client.list_agent_runs(std::nullopt, kRunsForDetail)));
    const auto run = std::ranges::find(runs, run_id, &AgentRun::id);
    if (run == runs.end()) return fail_with("not_found", fmt::format("run {} not found", run_id));
    const auto note_id = unless_blank(run->artifact_note_id);
    if (!note_id) return fail_with("no_artifact", "this run has no artifact");

    TW_TRY(const auto stored, with_code("fetch_failed", client.workspace_read(*note_id, "result")));
    if (!stored) return fail_with("fetch_failed", "the result of this run is no longer in the workspace");
    if (const auto writer = member_or_null(*stored, "run_id"); !writer.is_null() && writer != run_id) {
        return fail_with("no_artifact", "this run has no artifact: a later run of the agent has replaced it");
    }
    return ArtifactDetail{.run_id = run_id,
                          .note_id = *note_id,
                          .content = json::text_at(*stored, {"content"}),
                          .result = *stored,
                          .usage = member_or_null(*stored, "usage"),
                          .status = run->status};
}

}  // namespace tw::agents
