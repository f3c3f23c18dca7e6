#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/record.h"

/// The cloud's records of scheduled agents. Times are passed on as texts.
namespace tw::agents {

/// A named prompt, which runs when a calendar event that is bound to it comes due.
struct AgentTask {
    std::int64_t id = 0;
    std::optional<std::string> local_id;
    std::string name;
    std::optional<std::string> description;
    std::string prompt;
    std::optional<std::string> workflow;
    std::optional<std::string> model_id;
    std::string tool_execution;
    std::string notify;
    std::string priority;
    bool enabled = false;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;

    static constexpr auto kJson = json::record("AgentTask",
                                               json::field("id", &AgentTask::id),
                                               json::field("local_id", &AgentTask::local_id),
                                               json::field("name", &AgentTask::name),
                                               json::field("description", &AgentTask::description),
                                               json::field("prompt", &AgentTask::prompt),
                                               json::field("workflow", &AgentTask::workflow),
                                               json::field("model_id", &AgentTask::model_id),
                                               json::field("tool_execution", &AgentTask::tool_execution),
                                               json::field("notify", &AgentTask::notify),
                                               json::field("priority", &AgentTask::priority),
                                               json::field("enabled", &AgentTask::enabled),
                                               json::field("created_at", &AgentTask::created_at),
                                               json::field("updated_at", &AgentTask::updated_at));
};

enum class RunStatus { Pending, Running, Succeeded, Failed, Skipped, Cancelled };

constexpr auto json_names(RunStatus /*tag*/) {
    return json::names("pending", "running", "succeeded", "failed", "skipped", "cancelled");
}

struct AgentRun {
    std::int64_t id = 0;
    std::optional<std::int64_t> task_id;
    std::optional<std::int64_t> event_id;
    std::string status;  ///< A `RunStatus`, or a word that only a newer service knows.
    std::string scheduled_for;
    std::optional<std::string> started_at;
    std::optional<std::string> finished_at;
    std::optional<std::string> claimed_by;
    std::optional<std::int64_t> exit_code;
    std::optional<std::string> error;
    std::optional<std::string> summary;
    std::optional<std::string> artifact_note_id;
    std::int64_t artifact_bytes = 0;
    std::optional<std::string> acknowledged_at;

    static constexpr auto kJson = json::record("AgentRun",
                                               json::field("id", &AgentRun::id),
                                               json::field("task_id", &AgentRun::task_id),
                                               json::field("event_id", &AgentRun::event_id),
                                               json::field("status", &AgentRun::status),
                                               json::field("scheduled_for", &AgentRun::scheduled_for),
                                               json::field("started_at", &AgentRun::started_at),
                                               json::field("finished_at", &AgentRun::finished_at),
                                               json::field("claimed_by", &AgentRun::claimed_by),
                                               json::field("exit_code", &AgentRun::exit_code),
                                               json::field("error", &AgentRun::error),
                                               json::field("summary", &AgentRun::summary),
                                               json::field("artifact_note_id", &AgentRun::artifact_note_id),
                                               json::field("artifact_bytes", &AgentRun::artifact_bytes).or_default(),
                                               json::field("acknowledged_at", &AgentRun::acknowledged_at));
};

/// Asks for the right to carry out one run. The cloud grants it once for each event and time.
struct RunClaim {
    std::int64_t task_id = 0;
    std::optional<std::int64_t> event_id;  ///< Absent for a run started by hand.
    std::string scheduled_for;
    std::string claimed_by;

    static constexpr auto kJson = json::record("RunClaim",
                                               json::field("task_id", &RunClaim::task_id),
                                               json::field("event_id", &RunClaim::event_id),
                                               json::field("scheduled_for", &RunClaim::scheduled_for),
                                               json::field("claimed_by", &RunClaim::claimed_by));
};

struct CompleteRunBody {
    RunStatus status = RunStatus::Failed;
    std::optional<std::int64_t> exit_code;
    std::optional<std::string> error;
    std::optional<std::string> summary;
    std::optional<std::string> artifact_note_id;
    std::int64_t artifact_bytes = 0;

    static constexpr auto kJson =
        json::record("CompleteRunBody",
                     json::field("status", &CompleteRunBody::status),
                     json::field("exit_code", &CompleteRunBody::exit_code).omit_if_absent(),
                     json::field("error", &CompleteRunBody::error).omit_if_absent(),
                     json::field("summary", &CompleteRunBody::summary).omit_if_absent(),
                     json::field("artifact_note_id", &CompleteRunBody::artifact_note_id).omit_if_absent(),
                     json::field("artifact_bytes", &CompleteRunBody::artifact_bytes));
};

struct StorageQuota {
    std::string tier;
    std::int64_t tier_quota_bytes = 0;
    std::int64_t addon_bytes = 0;
    std::int64_t total_quota_bytes = 0;
    std::int64_t used_bytes = 0;
    std::int64_t remaining_bytes = 0;
    std::int64_t note_ttl_days = 0;

    static constexpr auto kJson = json::record("StorageQuota",
                                               json::field("tier", &StorageQuota::tier),
                                               json::field("tier_quota_bytes", &StorageQuota::tier_quota_bytes),
                                               json::field("addon_bytes", &StorageQuota::addon_bytes),
                                               json::field("total_quota_bytes", &StorageQuota::total_quota_bytes),
                                               json::field("used_bytes", &StorageQuota::used_bytes),
                                               json::field("remaining_bytes", &StorageQuota::remaining_bytes),
                                               json::field("note_ttl_days", &StorageQuota::note_ttl_days));
};

}  // namespace tw::agents
