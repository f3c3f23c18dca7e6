#include "agents/launch.h"

#include "agents/claim_notes.h"
#include "agents/device_id.h"
#include "agents/programs.h"
#include "agents/report.h"
#include "agents/run_directory.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/process.h"

namespace tw::agents {
namespace {

Result<platform::ProcessId> write_meta_and_spawn(const RunRequest& request,
                                                 const RunDirectory& directory,
                                                 const Path& worker) {
    TW_CHECK(directory.create(request));
    const platform::Command command{.program = worker,
                                    .args = {"--run-dir", to_text(directory.path)},
                                    .env = {{kJwtVariable, request.jwt},
                                            {kBaseUrlVariable, request.base_url},
                                            {"TW_AGENT_RUN_ID", std::to_string(request.run_id)},
                                            {"TW_AGENT_MODEL", request.model_id},
                                            {"TW_AGENT_DEVICE", request.device_id}},
                                    .output = platform::Stdio::Null,
                                    .errors = platform::Stdio::Null};
    TW_TRY(const auto pid, context(platform::start_detached(command), "spawning worker " + to_text(worker)));
    // Without the record a worker that dies is not noticed, yet the run goes on: it is no reason to abandon it.
    if (const auto recorded = directory.record_worker(pid); !recorded) {
        platform::print_error("[agents] run {}: {}", request.run_id, recorded.error());
    }
    return pid;
}

Result<RunLaunch> launch_run(const AgentClient& client,
                             const Path& tasks_folder,
                             const AgentTask& task,
                             const RunClaim& claim,
                             std::int64_t run_id) {
    const RunRequest request{.run_id = run_id,
                             .task_id = task.id,
                             .task_local_id = task.local_id,
                             .prompt = task.prompt,
                             .model_id = unless_blank(task.model_id),
                             .base_url = client.service.base_url,
                             .jwt = client.service.token,
                             .scheduled_for = claim.scheduled_for,
                             .device_id = claim.claimed_by};
    const auto directory = RunDirectory::of_run(tasks_folder, run_id);
    TW_TRY(const auto worker, find_worker_program());
    TW_TRY(const auto pid, write_meta_and_spawn(request, directory, worker));
    return RunLaunch{.run_id = run_id, .worker_pid = pid, .run_dir = to_text(directory.path)};
}

/// The run's id, recorded before anything else is done for it, so that a later tick closes it should this process end
/// before its worker is recorded; empty when it was claimed before. The claim is noted before it is sent, and the note
/// stays where the answer is not known or the claim could not be recorded.
Result<std::optional<std::int64_t>> send_claim(const AgentClient& client,
                                               const Path& tasks_folder,
                                               const RunClaim& claim) {
    TW_TRY(const auto note, note_claim(tasks_folder, claim));
    TW_TRY(const auto run_id, context(client.claim_agent_run(claim), "claim failed"));
    if (run_id) {
        const auto recorded = RunDirectory::of_run(tasks_folder, *run_id).claim(*run_id, claim.task_id);
        if (!recorded) {
            std::ignore = client.abandon_agent_run(*run_id, recorded.error());
            return fail("recording the claim failed: {}", recorded.error());
        }
    }
    forget_claim(note);
    return run_id;
}

/// Closed here too, once its claim is recorded, so that a later tick tells the cloud again should it not have heard.
template <class T>
Result<T> closed_on_failure(const AgentClient& client,
                            const Path& tasks_folder,
                            std::int64_t run_id,
                            Result<T> result) {
    if (result) return result;
    const auto told = client.abandon_agent_run(run_id, result.error());
    const auto directory = RunDirectory::of_run(tasks_folder, run_id);
    if (!directory.has_worker_record() && directory.read_claim().value_or(std::nullopt) &&
        directory.write_run_result({.error = result.error().text})) {
        std::ignore = record_report(directory, {.run_id = run_id}, told);
    }
    return result;
}

Result<Launch> launch_if_enabled(const AgentClient& client,
                                 const Path& tasks_folder,
                                 const RunClaim& claim,
                                 std::int64_t run_id) {
    TW_TRY(const auto task, context(client.get_agent_task(claim.task_id), "task fetch failed"));
    if (!task.enabled) {
        TW_CHECK(client.complete_agent_run(run_id, {.status = RunStatus::Skipped, .summary = "the agent is disabled"}));
        // Settled in the cloud: nothing is left for a later tick.
        std::ignore = platform::remove_tree(RunDirectory::of_run(tasks_folder, run_id).path);
        return Launch::Skipped;
    }
    TW_CHECK(context(launch_run(client, tasks_folder, task, claim, run_id), "launch failed"));
    return Launch::Launched;
}

}  // namespace

Result<Launch> claim_and_launch(const AgentClient& client, const Path& tasks_folder, const Occurrence& occurrence) {
    const RunClaim claim{occurrence.task_id, occurrence.event_id, occurrence.start_at, agent_device_id(tasks_folder)};
    TW_TRY(const auto run_id, send_claim(client, tasks_folder, claim));
    if (!run_id) return Launch::Skipped;
    return closed_on_failure(client, tasks_folder, *run_id, launch_if_enabled(client, tasks_folder, claim, *run_id));
}

Coded<RunLaunch> run_now(const AgentClient& client, const Path& tasks_folder, std::int64_t task_id) {
    TW_TRY(const auto task, with_code("task_fetch_failed", client.get_agent_task(task_id)));
    const RunClaim claim{task_id, std::nullopt, format_rfc3339(now()), agent_device_id(tasks_folder)};
    TW_TRY(const auto run_id, with_code("claim_failed", send_claim(client, tasks_folder, claim)));
    if (!run_id) return fail_with("already_claimed", "another device already claimed this run");
    auto launch = launch_run(client, tasks_folder, task, claim, *run_id);
    return with_code("launch_failed", closed_on_failure(client, tasks_folder, *run_id, std::move(launch)));
}

}  // namespace tw::agents
