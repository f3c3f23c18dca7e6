#include "agents/definitions.h"
#include "agents/programs.h"
#include "agents/results.h"
#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/gated.h"
#include "platform/folders.h"

namespace tw::app {
namespace {

using namespace agents;

/// A command's body that passes the paid-tier gate, then gives `operation` the user's client and its own arguments.
template <class... Args, class Operation>
auto paid(AppState& state, Operation operation) {
    return [&state, operation](const Args&... args) {
        return account::require_paid_tier(state.subscription.tiers()).and_then([&](const cloud::Client& service) {
            return to_gated(operation(AgentClient{service, state.exiting.get_token()}, args...));
        });
    };
}

Coded<std::vector<AgentTask>> list_tasks(const AgentClient& client) {
    return with_code("list_failed", client.list_agent_tasks());
}

Coded<bool> delete_task(const AgentClient& client, std::int64_t task_id) {
    TW_CHECK(with_code("delete_failed", client.delete_agent_task(task_id)));
    return true;
}

Coded<RunLaunch> start_run(const AgentClient& client, std::int64_t task_id) {
    return run_now(client, platform::tasks_dir(), task_id);
}

Coded<AgentRunList> list_runs(const AgentClient& client, const AgentRunListArgs& args) {
    return run_list(client, platform::tasks_dir(), args);
}

Coded<bool> acknowledge_run(const AgentClient& client, std::int64_t run_id) {
    TW_CHECK(with_code("acknowledge_failed", client.acknowledge_agent_run(run_id)));
    return true;
}

Coded<StorageQuota> storage_quota(const AgentClient& client) {
    return with_code("quota_failed", client.fetch_storage_quota());
}

Coded<RunnerStatus> runner_status(const AgentClient& /*client*/) {
    return background_runner_status();
}

}  // namespace

CommandTable agents_commands(AppState& state) {
    using Id = std::int64_t;
    const auto scheduler_status = [&](const AgentClient&) { return Coded<SchedulerStatus>(state.scheduler.status()); };

    CommandTable table;
    table.add("tw_agent_task_list", keys(), paid(state, list_tasks)).asynchronous();
    table.add("tw_agent_task_create", keys("args"), paid<AgentTaskCreateArgs>(state, create_definition)).asynchronous();
    table.add("tw_agent_task_update", keys("args"), paid<AgentTaskUpdateArgs>(state, update_definition)).asynchronous();
    table.add("tw_agent_task_delete", keys("taskId"), paid<Id>(state, delete_task)).asynchronous();
    table.add("tw_agent_run_now", keys("taskId"), paid<Id>(state, start_run)).asynchronous();
    table.add("tw_agent_run_list", keys("args"), paid<AgentRunListArgs>(state, list_runs)).asynchronous();
    table.add("tw_agent_run_acknowledge", keys("runId"), paid<Id>(state, acknowledge_run)).asynchronous();
    table.add("tw_agent_storage_quota", keys(), paid(state, storage_quota)).asynchronous();
    table.add("tw_agent_pending_artifacts", keys(), paid(state, pending_artifacts)).asynchronous();
    table.add("tw_agent_artifact_detail", keys("runId"), paid<Id>(state, artifact_detail)).asynchronous();
    table.add("tw_agent_scheduler_status", keys(), paid(state, scheduler_status)).asynchronous();
    table.add("tw_agent_background_runner_status", keys(), paid(state, runner_status)).asynchronous();
    return table;
}

}  // namespace tw::app
