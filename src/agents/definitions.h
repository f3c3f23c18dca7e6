#pragma once

#include "agents/client.h"
#include "base/coded_error.h"

/// Creating and changing agent tasks, from what the web UI sends.
namespace tw::agents {

struct AgentTaskCreateArgs {
    std::string name;
    std::string prompt;
    std::optional<std::string> description;
    std::optional<std::string> workflow;
    std::optional<std::string> model_id;
    std::optional<std::string> tool_execution;
    std::optional<std::string> notify;
    std::optional<std::string> priority;
    std::optional<bool> enabled;
    std::optional<std::string> local_id;

    static constexpr auto kJson =
        json::record("AgentTaskCreateArgs",
                     json::field("name", &AgentTaskCreateArgs::name),
                     json::field("prompt", &AgentTaskCreateArgs::prompt),
                     json::field("description", &AgentTaskCreateArgs::description).omit_if_absent(),
                     json::field("workflow", &AgentTaskCreateArgs::workflow).omit_if_absent(),
                     json::field("model_id", &AgentTaskCreateArgs::model_id).omit_if_absent(),
                     json::field("tool_execution", &AgentTaskCreateArgs::tool_execution),
                     json::field("notify", &AgentTaskCreateArgs::notify),
                     json::field("priority", &AgentTaskCreateArgs::priority),
                     json::field("enabled", &AgentTaskCreateArgs::enabled),
                     json::field("local_id", &AgentTaskCreateArgs::local_id).omit_if_absent());
};

/// What is absent stays as it is; an empty text is sent.
struct AgentTaskUpdateArgs {
    std::int64_t task_id = 0;
    std::optional<std::string> name;
    std::optional<std::string> prompt;
    std::optional<std::string> description;
    std::optional<std::string> workflow;
    std::optional<std::string> model_id;
    std::optional<std::string> tool_execution;
    std::optional<std::string> notify;
    std::optional<std::string> priority;
    std::optional<bool> enabled;

    static constexpr auto kJson = json::record("AgentTaskUpdateArgs",
                                               json::field("task_id", &AgentTaskUpdateArgs::task_id),
                                               json::field("name", &AgentTaskUpdateArgs::name),
                                               json::field("prompt", &AgentTaskUpdateArgs::prompt),
                                               json::field("description", &AgentTaskUpdateArgs::description),
                                               json::field("workflow", &AgentTaskUpdateArgs::workflow),
                                               json::field("model_id", &AgentTaskUpdateArgs::model_id),
                                               json::field("tool_execution", &AgentTaskUpdateArgs::tool_execution),
                                               json::field("notify", &AgentTaskUpdateArgs::notify),
                                               json::field("priority", &AgentTaskUpdateArgs::priority),
                                               json::field("enabled", &AgentTaskUpdateArgs::enabled));
};

/// Refuses a blank name or prompt, and fills in the usual settings.
Coded<AgentTask> create_definition(const AgentClient& client, AgentTaskCreateArgs args);

Coded<AgentTask> update_definition(const AgentClient& client, AgentTaskUpdateArgs args);

}  // namespace tw::agents
