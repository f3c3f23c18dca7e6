#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "agents/records.h"
#include "base/json.h"
#include "cloud/client.h"

namespace tw::agents {

/// The cloud's agent tasks, their runs, and the workspace notes that hold the results. Nothing is retried.
struct AgentClient {
    cloud::Client service;
    std::stop_token stop;  ///< Ends any request.

    [[nodiscard]] Result<std::vector<AgentTask>> list_agent_tasks() const;
    [[nodiscard]] Result<AgentTask> get_agent_task(std::int64_t task_id) const;
    [[nodiscard]] Result<AgentTask> create_agent_task(std::string body) const;
    [[nodiscard]] Result<AgentTask> patch_agent_task(std::int64_t task_id, std::string body) const;
    [[nodiscard]] Result<void> delete_agent_task(std::int64_t task_id) const;

    /// The new run's id; empty when that run has been claimed before.
    [[nodiscard]] Result<std::optional<std::int64_t>> claim_agent_run(const RunClaim& claim) const;
    [[nodiscard]] Result<void> complete_agent_run(std::int64_t run_id, const CompleteRunBody& body) const;

    /// Completes a run that never started as failed, if the cloud will hear of it. Tried briefly even after `stop`.
    Result<void> abandon_agent_run(std::int64_t run_id, const Error& reason) const;

    [[nodiscard]] Result<void> acknowledge_agent_run(std::int64_t run_id) const;
    [[nodiscard]] Result<std::vector<AgentRun>> list_agent_runs(std::optional<std::int64_t> task_id,
                                                                std::optional<std::int64_t> limit) const;
    /// Enough of the task's runs, newest first, to hold those that may still wait for their outcome.
    [[nodiscard]] Result<std::vector<AgentRun>> recent_runs(std::int64_t task_id) const;

    [[nodiscard]] Result<StorageQuota> fetch_storage_quota() const;

    /// Empty when the note holds nothing under `subkey`.
    [[nodiscard]] Result<std::optional<json::Value>> workspace_read(std::string_view note_id,
                                                                    std::string_view subkey) const;
    [[nodiscard]] Result<void> workspace_write(std::string_view note_id,
                                               std::string_view subkey,
                                               const json::Value& value) const;
};

}  // namespace tw::agents
