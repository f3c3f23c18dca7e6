#include "agents/definitions.h"
#include "agents/device_id.h"
#include "agents/fixture.h"
#include "agents/launch.h"
#include "agents/programs.h"
#include "agents/results.h"
#include "agents/scheduler.h"

namespace tw::agents {
namespace {

using test::error_of;
using test::must;
using namespace testing;

constexpr auto kRuns = R"([
    {"id":7,"status":"running","scheduled_for":"t"},
    {"id":6,"status":"running","scheduled_for":"t"},
    {"id":5,"status":"succeeded","scheduled_for":"t","task_id":42,"artifact_note_id":"n","artifact_bytes":10},
    {"id":4,"status":"succeeded","scheduled_for":"t","artifact_note_id":"n","artifact_bytes":5},
    {"id":3,"status":"succeeded","scheduled_for":"t","artifact_note_id":"n","acknowledged_at":"t"},
    {"id":2,"status":"succeeded","scheduled_for":"t","artifact_note_id":" "},
    {"id":1,"status":"failed","scheduled_for":"t","artifact_note_id":"n"}])";

TEST_F(AgentsTest, ANewDefinitionIsCheckedAndTidied) {
    EXPECT_EQ(create_definition(client, {.name = " ", .prompt = " "}).error().code, "invalid_name");
    EXPECT_EQ(create_definition(client, {.name = "n", .prompt = "\t"}).error().code, "invalid_prompt");
    EXPECT_THAT(cloud.requests(), IsEmpty());

    cloud.on("POST /v1/agent-tasks", 201, task_json());
    must(create_definition(client,
                           {.name = " n ",
                            .prompt = " p",
                            .description = " ",
                            .model_id = "m ",
                            .tool_execution = " Client ",
                            .priority = ""}));
    EXPECT_EQ(sent("POST /v1/agent-tasks"),
              R"({"name":"n","prompt":" p","model_id":"m ","tool_execution":"client",)"
              R"("notify":"workspace","priority":"medium","enabled":true})");
}

TEST_F(AgentsTest, AnUpdateSendsExactlyTheFieldsGiven) {
    cloud.on("PATCH /v1/agent-tasks/42", 200, "[]");
    const auto updated =
        update_definition(client, {.task_id = 42, .name = " ", .description = "", .priority = "HIGH "});
    EXPECT_EQ(sent("PATCH /v1/agent-tasks/42"), R"({"name":"","description":"","priority":"high"})");
    EXPECT_EQ(updated.error().code, "update_failed");
    EXPECT_THAT(error_of(updated), StartsWith("bad agent-task JSON: "));
}

TEST_F(AgentsTest, RunNowTellsItsFailuresApartAndLeavesNoRunOpen) {
    platform::set_env("TW_AGENT_WORKER", to_text(home / "missing"));
    EXPECT_EQ(run_now(client, folder, 42).error().code, "launch_failed");
    EXPECT_THAT(sent(kComplete), StartsWith(R"({"status":"failed","error":"spawning worker )"));
    EXPECT_THAT(sent(kClaim), StartsWith(R"({"task_id":42,"event_id":null,"scheduled_for":"2)"));

    EXPECT_EQ(run_now(client, folder, 1).error().code, "task_fetch_failed");
    cloud.on(kClaim, 409, "");
    EXPECT_EQ(run_now(client, folder, 42).error().code, "already_claimed");
    cloud.on(kClaim, 500, "");
    EXPECT_EQ(run_now(client, folder, 42).error().code, "claim_failed");
}

TEST_F(AgentsTest, ListsRunsThatHaveFinishedHereAndResultsNotYetSeen) {
    cloud.on("GET /v1/agent-runs", 200, kRuns);
    must(directory.write_run_result({}));
    must(RunDirectory::of_run(folder, 5).write_run_result({}));
    EXPECT_THAT(must(run_list(client, folder, {.task_id = 42, .limit = 0})).pending_local, ElementsAre(7));
    EXPECT_EQ(cloud.requests().at(0).target, "/v1/agent-runs?task_id=42&limit=0");

    EXPECT_EQ(must(pending_artifacts(client)).count, 2U);
    cloud.on("GET /v1/agent-tasks", 200, "[" + task_json() + "]");
    const auto pending = must(pending_artifacts(client));
    EXPECT_EQ(pending.total_bytes, 15);
    EXPECT_THAT(pending.artifacts,
                ElementsAre(Field(&ArtifactEntry::task_name, "Brief"), Field(&ArtifactEntry::task_name, std::nullopt)));
}

TEST_F(AgentsTest, AnOlderRunIsNeverShownANewerRunsOutput) {
    cloud.on("GET /v1/agent-runs", 200, kRuns);
    EXPECT_EQ(artifact_detail(client, 5).error().code, "fetch_failed");
    cloud.on("GET /v1/users/me/workspace/notes/n/result", 200, R"({"value":{"run_id":5,"content":"c","usage":[1]}})");
    EXPECT_EQ(json::compact(must(artifact_detail(client, 5))),
              R"({"run_id":5,"note_id":"n","content":"c","result":{"content":"c","run_id":5,"usage":[1]},"usage":[1],)"
              R"("status":"succeeded"})");
    EXPECT_EQ(artifact_detail(client, 4).error().code, "no_artifact");
    EXPECT_EQ(artifact_detail(client, 2).error().code, "no_artifact");
    EXPECT_EQ(error_of(artifact_detail(client, 9)), "run 9 not found");
}

template <class Args>
std::string read_args(const char* args) {
    const auto read = json::from_value<Args>(must(json::parse_json_value(args)));
    return read ? "" : read.error().text;
}

TEST(Arguments, NeedOnlyWhatNamesTheTaskAndSayWhatIsWrong) {
    EXPECT_EQ(read_args<AgentTaskCreateArgs>(R"({"name":"n","prompt":"p","enabled":null,"other":1})"), "");
    EXPECT_EQ(read_args<AgentTaskCreateArgs>(R"({"name":"n"})"), "missing field `prompt`");
    EXPECT_EQ(read_args<AgentTaskCreateArgs>(R"({"prompt":1,"enabled":"yes"})"),
              R"(invalid type: string "yes", expected a boolean)");
    EXPECT_EQ(read_args<AgentTaskCreateArgs>(R"(["n"])"),
              "invalid length 1, expected struct AgentTaskCreateArgs with 10 elements");
    EXPECT_EQ(read_args<AgentTaskUpdateArgs>(R"({"task_id":-1})"), "");
    EXPECT_EQ(read_args<AgentTaskUpdateArgs>(R"({"task_id":"7"})"), R"(invalid type: string "7", expected i64)");
    EXPECT_EQ(read_args<AgentTaskUpdateArgs>(R"({"name":"n"})"), "missing field `task_id`");
    EXPECT_EQ(read_args<AgentTaskUpdateArgs>("3"), "invalid type: integer `3`, expected struct AgentTaskUpdateArgs");
    EXPECT_EQ(read_args<AgentRunListArgs>("{}"), "");
    EXPECT_EQ(read_args<AgentRunListArgs>(R"({"limit":2.5})"), "invalid type: floating point `2.5`, expected i64");
}

TEST(StatusRecords, AreWrittenWithEveryKeyAndNullForWhatIsNotKnown) {
    EXPECT_EQ(json::compact(SchedulerStatus{.note = "n"}),
              R"({"running":false,"enabled":false,"tick_seconds":0,"lookahead_minutes":0,"backfill_minutes":0,)"
              R"("last_tick_at":null,"last_work_at":null,"total_launched":0,"total_skipped":0,"total_failed":0,)"
              R"("last_error":null,"note":"n"})");
    EXPECT_EQ(json::compact(RunnerStatus{.installed = true, .path = "p"}),
              R"({"installed":true,"path":"p","running":false,"pid":null,"hint":null})");
    EXPECT_EQ(json::compact(ArtifactList{}), R"({"artifacts":[],"count":0,"total_bytes":0})");
    EXPECT_EQ(json::compact(AgentRunList{.runs = {{.id = 1, .status = "failed", .exit_code = -3}}}),
              R"({"runs":[{"id":1,"task_id":null,"event_id":null,"status":"failed","scheduled_for":"",)"
              R"("started_at":null,"finished_at":null,"claimed_by":null,"exit_code":-3,"error":null,"summary":null,)"
              R"("artifact_note_id":null,"artifact_bytes":0,"acknowledged_at":null}],"pending_local":[],)"
              R"("not_reported":[]})");
}

TEST(DeviceId, IsTheChosenOneOrAFixedHashOfMachineUserAndFolder) {
    const test::TempHome home;
    platform::set_env("HOSTNAME", "box");
    platform::set_env("USER", "ann");
    platform::set_env("TW_DEVICE_ID", "  ");
    EXPECT_EQ(agent_device_id("tasks"), "tw-566661a62415a3e3");
    platform::set_env("TW_DEVICE_ID", " desk ");
    EXPECT_EQ(agent_device_id("tasks"), "desk");
}

}  // namespace
}  // namespace tw::agents
