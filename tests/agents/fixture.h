#pragma once

#include "agents/client.h"
#include "agents/report.h"
#include "platform/folders.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::agents {

inline std::string task_json(bool enabled = true) {
    return fmt::format(R"({{"id":42,"name":"Brief","prompt":"Hello","model_id":" ","tool_execution":"server",)"
                       R"("notify":"workspace","priority":"low","enabled":{}}})",
                       enabled);
}

/// An empty home, and a cloud that knows task 42, grants each claim as run 7 and takes its report.
struct AgentsTest : testing::Test {
    static constexpr auto kClaim = "POST /v1/agent-runs/claim";
    static constexpr auto kComplete = "POST /v1/agent-runs/7/complete";

    test::TempHome home;
    test::FakeServer cloud;
    const AgentClient client{{cloud.url() + "/v1", "key"}};
    const Path folder = platform::tasks_dir();
    const RunDirectory directory = RunDirectory::of_run(folder, 7);

    AgentsTest() {
        platform::set_env("NIMBRA_BASE", client.service.base_url);
        cloud.on("GET /v1/agent-tasks/42", 200, task_json());
        cloud.on(kClaim, 200, R"({"run_id":7})");
        cloud.on(kComplete, 200, "{}");
        cloud_says(7, "running");
        for (const auto* subkey : {"request", "status", "result", "history"}) {
            cloud.on("PUT " + note(subkey), 201, "{}");
        }
    }

    /// What the cloud lists as the runs of task 42: run `run_id` with `status`.
    void cloud_says(std::int64_t run_id, std::string_view status) {
        cloud.on("GET /v1/agent-runs",
                 200,
                 fmt::format(R"([{{"id":{},"task_id":42,"status":"{}","scheduled_for":""}}])", run_id, status));
    }

    static std::string note(const std::string& subkey) {
        return "/v1/users/me/workspace/notes/" + task_note_key(std::nullopt, 42) + "/" + subkey;
    }

    /// The body of the last request to `route`; empty when there was none.
    [[nodiscard]] std::string sent(const std::string& route) const {
        const auto requests = cloud.requests(route);
        return requests.empty() ? "" : requests.back().body;
    }
};

}  // namespace tw::agents
