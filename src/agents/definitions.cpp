#include "agents/definitions.h"

#include "base/text.h"

namespace tw::agents {
namespace {

/// The task's id travels in the path.
struct PatchBody : AgentTaskUpdateArgs {
    static constexpr auto kJson =
        json::record("PatchBody",
                     json::field("name", &PatchBody::name).omit_if_absent(),
                     json::field("prompt", &PatchBody::prompt).omit_if_absent(),
                     json::field("description", &PatchBody::description).omit_if_absent(),
                     json::field("workflow", &PatchBody::workflow).omit_if_absent(),
                     json::field("model_id", &PatchBody::model_id).omit_if_absent(),
                     json::field("tool_execution", &PatchBody::tool_execution).omit_if_absent(),
                     json::field("notify", &PatchBody::notify).omit_if_absent(),
                     json::field("priority", &PatchBody::priority).omit_if_absent(),
                     json::field("enabled", &PatchBody::enabled).omit_if_absent());
};

std::string setting_or(const std::optional<std::string>& given, const char* usual) {
    return ascii_lower(trim(unless_blank(given).value_or(usual)));
}

}  // namespace

Coded<AgentTask> create_definition(const AgentClient& client, AgentTaskCreateArgs args) {
    if (is_blank(args.name)) return fail_with("invalid_name", "the task needs a name");
    if (is_blank(args.prompt)) return fail_with("invalid_prompt", "the task needs a prompt");

    args.name = std::string(trim(args.name));
    for (auto* text : {&args.description, &args.workflow, &args.model_id, &args.local_id}) {
        *text = unless_blank(*text);
    }
    args.tool_execution = setting_or(args.tool_execution, "server");
    args.notify = setting_or(args.notify, "workspace");
    args.priority = setting_or(args.priority, "medium");
    args.enabled = args.enabled.value_or(true);
    return with_code("create_failed", client.create_agent_task(json::compact(args)));
}

Coded<AgentTask> update_definition(const AgentClient& client, AgentTaskUpdateArgs args) {
    if (args.name) args.name = std::string(trim(*args.name));
    for (auto* setting : {&args.tool_execution, &args.notify, &args.priority}) {
        if (*setting) *setting = setting_or(*setting, "");
    }
    return with_code("update_failed", client.patch_agent_task(args.task_id, json::compact(PatchBody{args})));
}

}  // namespace tw::agents
