#include "agents/fixture.h"
#include "agents/launch.h"
#include "agents/lost_runs.h"
#include "agents/results.h"
#include "agents/tick.h"
#include "agents/worker.h"
#include "platform/process_table.h"

namespace tw::agents {
namespace {

using test::must;
using namespace testing;

struct WorkerTest : AgentsTest {
    WorkerTest() {
        platform::set_env(platform::kResourcesVariable, to_text(home.path()));
        platform::set_env("NIMBRA_JWT", "inherited");
        cloud.on("GET /calendars/events", 200, "[]");
        must(directory.create({.run_id = 7, .task_id = 42, .prompt = "a $b", .model_id = " m ", .base_url = "url"}));
    }

    void program(std::string_view name, const std::string& script) {
        home.write(name, "#!/bin/sh\n" + script, platform::Access::Executable);
    }

    int work(const std::string& twcli_script) {
        program("bin/twcli", twcli_script);
        return worker_main({"--run-dir", to_text(directory.path)});
    }

    [[nodiscard]] std::string file(const char* name) const { return must(platform::read_file(directory.path / name)); }
    [[nodiscard]] RunResult result() const { return must(json::parse<RunResult>(file("result.json"))); }

    /// The id that its worker had now belongs to a process that started later.
    static void record_dead_worker(const RunDirectory& run) {
        must(platform::replace_file(run.path / "worker.json",
                                    fmt::format(R"({{"pid": {}, "started": 1}})", platform::process_id())));
    }

    [[nodiscard]] std::vector<std::string> tick() const { return must(run_tick(client, folder, {}, now())).errors; }
};

TEST_F(WorkerTest, RecordsTheAnswerAlsoWhenTheCloudRefusesTheReport) {
    cloud.on(kComplete, 500, "");
    EXPECT_EQ(work(R"(echo '{"content":"é","error":"e","usage":{"b":1,"a":2},"duration_ms":9}'; echo warn >&2)"), 0);
    EXPECT_EQ(file("result.json"), R"({
  "exit_code": 0,
  "finished": true,
  "summary": null,
  "content": "é",
  "error": "e",
  "usage": {
    "a": 2,
    "b": 1
  },
  "duration_ms": 9
})");
    EXPECT_EQ(file("done"), "succeeded");
    EXPECT_EQ(file("stderr.log"), "warn\n");
}

TEST_F(WorkerTest, HandsTheClientThePromptAndTheRequestsTokenOrElseItsOwn) {
    const std::string script = R"(printf '%s|' "$@" "$NIMBRA_JWT" "$NIMBRA_BASE_URL")";
    work(script);
    EXPECT_EQ(result().content, "ask|a $b|--json|--model| m |inherited|url|");

    const RunRequest filled{.run_id = 7, .prompt = "p", .model_id = " ", .jwt = "filled"};
    must(platform::replace_file(directory.path / "meta.json", json::pretty(filled)));
    work(script);
    EXPECT_EQ(file("stdout.log"), "ask|p|--json|filled||");
}

TEST_F(WorkerTest, OutputThatIsNotUtf8IsKept) {
    EXPECT_EQ(work(R"(printf 'a\377'; printf 'b\377' >&2; exit 3)"), 1);
    EXPECT_THAT(result(), FieldsAre(3, true, _, "a\uFFFD", "b\uFFFD", _, Optional(_)));
    EXPECT_EQ(file("stdout.log"), "a\xFF");
}

TEST_F(WorkerTest, WhateverGoesWrongTheCloudLearnsThatTheRunIsOver) {
    home.write("twcli", "not a program");
    EXPECT_EQ(work(""), 1);
    EXPECT_THAT(sent(kComplete), HasSubstr("could not run twcli: "));
    EXPECT_EQ(file("done"), "failed");

    for (const auto* blocked : {"stderr.log", "result.json"}) {
        must(platform::remove_file(directory.path / blocked));
        must(platform::create_folders(directory.path / blocked));
        EXPECT_EQ(work(""), 1);
        EXPECT_THAT(sent(kComplete), HasSubstr(R"("error":"creating )"));
    }
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(3));
}

TEST_F(WorkerTest, TheTokenReachesTheWorkerWithoutTouchingTheDisk) {
    program("tw-agent-worker",
            R"(echo "$1 $NIMBRA_JWT $TW_AGENT_RUN_ID ${TW_AGENT_MODEL-none}" > "$2/t"; mv "$2/t" "$2/done")");
    platform::set_env("TW_AGENT_MODEL", "left over");
    must(directory.write_run_result({}));
    EXPECT_EQ(must(run_now(client, folder, 42)).run_dir, to_text(directory.path));

    ASSERT_TRUE(test::eventually([&] { return directory.is_done(); }));
    EXPECT_EQ(file("done"), "--run-dir key 7 none\n");
    EXPECT_THAT(file("meta.json"), AllOf(HasSubstr(R"("jwt": "",)"), HasSubstr(R"("model_id": null)")));
    EXPECT_EQ(std::filesystem::status(directory.path).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(WorkerTest, ARunWhoseWorkerEndedWithoutAResultIsClosedAsFailedOnce) {
    program("tw-agent-worker", "exec sleep 1000");
    constexpr auto kStrangersComplete = "POST /v1/agent-runs/8/complete";
    cloud.on(kStrangersComplete, 200, "{}");
    const auto worker = must(run_now(client, folder, 42)).worker_pid;
    const auto strangers = RunDirectory::of_run(folder, 8);
    must(strangers.create({.run_id = 8, .task_id = 42}));
    record_dead_worker(strangers);

    cloud.on("GET /v1/agent-runs",
             200,
             R"([{"id":7,"status":"running","scheduled_for":""},)"
             R"({"id":8,"status":"running","scheduled_for":""}])");
    EXPECT_THAT(must(run_tick(client, folder, {}, now())).errors, IsEmpty());
    EXPECT_FALSE(directory.is_done());
    EXPECT_EQ(must(platform::read_file(strangers.path / "done")), "failed");
    EXPECT_THAT(sent(kStrangersComplete), HasSubstr(kLostWorkerError));

    must(platform::kill_process(worker));
    ASSERT_TRUE(test::eventually([&] { return !platform::process_start_time(worker); }));
    EXPECT_THAT(must(run_tick(client, folder, {}, now())).errors, IsEmpty());
    EXPECT_EQ(file("done"), "failed");
    EXPECT_THAT(result(), FieldsAre(std::nullopt, false, _, std::nullopt, std::string(kLostWorkerError), _, _));
    EXPECT_THAT(sent(kComplete), AllOf(HasSubstr(R"("status":"failed")"), HasSubstr(kLostWorkerError)));

    must(run_tick(client, folder, {}, now()));
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(1));
    EXPECT_THAT(cloud.requests(kStrangersComplete), SizeIs(1));
}

TEST_F(WorkerTest, ARunThatTheCloudHasTheOutcomeOfIsNotReportedAgainThoughItsResultWasLost) {
    // As on a full disk: the worker reports, but cannot write the result.
    must(platform::create_folders(directory.path / "result.json"));
    EXPECT_EQ(work("echo fine"), 1);
    EXPECT_THAT(sent(kComplete), HasSubstr(R"("status":"succeeded")"));
    record_dead_worker(directory);
    must(platform::remove_tree(directory.path / "result.json"));

    cloud.on("GET /v1/agent-runs", 503, "");
    EXPECT_THAT(tick(), ElementsAre(HasSubstr("asking the cloud about it")));
    EXPECT_FALSE(directory.is_done());
    cloud_says(7, "succeeded");
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_EQ(file("done"), "succeeded");
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(1));
}

TEST_F(WorkerTest, ARunWhoseWorkerRecordIsDamagedIsClosedAsFailedWithTheReason) {
    must(platform::replace_file(directory.path / "worker.json", "zzz"));
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_EQ(file("done"), "failed");
    EXPECT_THAT(sent(kComplete), HasSubstr(R"("error":"the worker's record is damaged: parsing )"));
}

TEST_F(WorkerTest, AReportThatTheCloudRefusesIsTriedAgainAtLaterTicksAndThenMarked) {
    cloud.on(kComplete, 503, "");
    EXPECT_EQ(work("echo fine"), 0);
    for (auto attempt = 2U; attempt <= kReportAttempts; ++attempt) {
        EXPECT_THAT(tick(), ElementsAre(HasSubstr("could not report run 7: ")));
    }
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(kReportAttempts));
    const auto list = must(run_list(client, folder, {}));
    EXPECT_THAT(list.pending_local, IsEmpty());
    EXPECT_THAT(list.not_reported, ElementsAre(7));

    // Until then, a report that goes through, or an outcome that the cloud has from elsewhere, ends the attempts.
    for (const auto* outcome : {"running", "failed"}) {
        must(platform::remove_file(directory.path / "report.json"));
        work("echo fine");
        cloud.on(kComplete, 200, "{}");
        cloud_says(7, outcome);
        const auto before = cloud.requests(kComplete).size();
        EXPECT_THAT(tick(), IsEmpty());
        EXPECT_THAT(tick(), IsEmpty());
        EXPECT_EQ(cloud.requests(kComplete).size(), before + (outcome == std::string("running") ? 1 : 0)) << outcome;
        EXPECT_THAT(must(run_list(client, folder, {})).not_reported, IsEmpty());
        cloud.on(kComplete, 503, "");
    }
}

TEST_F(WorkerTest, AClaimIsNotedBeforeItIsSentAndItsRunRecordedBeforeAnythingElseIsDoneForIt) {
    const auto notes = [&] { return platform::list_folder(folder / "runs/.claiming").value_or(std::vector<Path>()); };
    std::size_t noted = 0;
    cloud.on(kClaim, [&](const auto&) {
        noted = notes().size();
        return net::HttpResponse{200, R"({"run_id":7})"};
    });
    std::optional<ClaimRecord> recorded;
    cloud.on("GET /v1/agent-tasks/42", [&](const auto&) {
        recorded = must(directory.read_claim());
        return net::HttpResponse{200, task_json(false)};
    });
    EXPECT_EQ(must(claim_and_launch(client, folder, {"2026-03-05T12:00:00Z", 3, 42, "Brief"})), Launch::Skipped);
    const auto self = platform::process_id();
    EXPECT_THAT(recorded, Optional(FieldsAre(7, 42, self, platform::process_start_time(self))));
    EXPECT_EQ(noted, 1);
    EXPECT_THAT(notes(), IsEmpty());
    EXPECT_FALSE(platform::path_exists(directory.path)) << "a skipped run leaves nothing for a later tick";
}

TEST_F(WorkerTest, ARunWhoseLauncherEndedBeforeItsWorkerWasRecordedIsClosedOnceAtALaterTick) {
    const auto claimed = [&](std::int64_t run_id, std::optional<std::uint64_t> started) {
        const auto run = RunDirectory::of_run(folder, run_id);
        must(platform::replace_file(run.path / "claim.json",
                                    fmt::format(R"({{"run_id":{},"task_id":42,"launcher":{},"started":{}}})",
                                                run_id,
                                                platform::process_id(),
                                                started ? std::to_string(*started) : "null")));
        cloud.on(fmt::format("POST /v1/agent-runs/{}/complete", run_id), 200, "{}");
        return run;
    };
    // Cut before the request was written, after it with the logs, and one whose launcher is still at work.
    must(platform::remove_tree(directory.path));
    const auto bare = claimed(7, 1);
    const auto requested = claimed(8, 1);
    must(requested.create({.run_id = 8, .task_id = 42}));
    must(requested.create_logs());
    const auto launching = claimed(9, platform::process_start_time(platform::process_id()));
    cloud.on("GET /v1/agent-runs",
             200,
             R"([{"id":7,"status":"running","scheduled_for":""},{"id":8,"status":"running","scheduled_for":""},)"
             R"({"id":9,"status":"running","scheduled_for":""}])");
    cloud.on(kComplete, 503, "");

    EXPECT_THAT(tick(), ElementsAre(HasSubstr("could not report run 7: complete run failed")));
    cloud.on(kComplete, 200, "{}");
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(tick(), IsEmpty());

    for (const auto& run : {bare, requested}) {
        EXPECT_EQ(must(platform::read_file(run.path / "done")), "failed");
    }
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(2));
    EXPECT_THAT(sent(kComplete), AllOf(HasSubstr(R"("status":"failed")"), HasSubstr(kLostLaunchError)));
    EXPECT_THAT(cloud.requests("POST /v1/agent-runs/8/complete"), SizeIs(1));
    EXPECT_THAT(cloud.requests("POST /v1/agent-runs/9/complete"), IsEmpty());
    EXPECT_FALSE(launching.is_done());
    EXPECT_THAT(cloud.requests("PUT " + note("result")), IsEmpty()) << "a run that never started has nothing to store";
}

TEST_F(WorkerTest, ARunGrantedToAProgramThatEndedBeforeItRecordedTheAnswerIsClosedOnceAtALaterTick) {
    must(platform::remove_tree(directory.path));
    const auto self = platform::process_id();
    const auto note = [&](std::string_view name, std::uint64_t started) {
        must(platform::replace_file(
            folder / "runs/.claiming" / to_path(name),
            fmt::format(R"({{"claim":{{"task_id":42,"event_id":3,"scheduled_for":"2026-03-05T12:00:00Z",)"
                        R"("claimed_by":"here"}},"launcher":{},"started":{}}})",
                        self,
                        started)));
    };
    note("ended.json", 1);
    note("alive.json", platform::process_start_time(self).value());
    const auto run = [](int id, std::string_view status, std::string_view device) {
        return fmt::format(R"({{"id":{},"task_id":42,"event_id":3,"status":"{}",)"
                           R"("scheduled_for":"2026-03-05T12:00:00+00:00","claimed_by":"{}"}})",
                           id,
                           status,
                           device);
    };
    cloud.on("GET /v1/agent-runs",
             200,
             fmt::format("[{},{},{},{}]",
                         run(7, "running", "here"),
                         run(8, "running", "there"),
                         run(9, "succeeded", "here"),
                         run(10, "running", "here")));
    // Recorded by a program that is at work on it.
    must(RunDirectory::of_run(folder, 10).claim(10, 42));

    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(1));
    EXPECT_THAT(sent(kComplete), HasSubstr(kLostLaunchError));
    for (const auto* untouched : {"8", "9", "10"}) {
        EXPECT_THAT(cloud.requests(fmt::format("POST /v1/agent-runs/{}/complete", untouched)), IsEmpty());
    }
    EXPECT_THAT(must(platform::list_folder(folder / "runs/.claiming")),
                ElementsAre(folder / "runs/.claiming/alive.json"));
}

TEST_F(WorkerTest, ARunGrantedToAProgramCutWhileItRecordedTheClaimIsClosedOnceAtALaterTick) {
    must(platform::remove_tree(directory.path));
    must(platform::replace_file(
        folder / "runs/.claiming/ended.json",
        fmt::format(R"({{"claim":{{"task_id":42,"event_id":3,"scheduled_for":"2026-03-05T12:00:00Z",)"
                    R"("claimed_by":"here"}},"launcher":{},"started":1}})",
                    platform::process_id())));
    // What a cut leaves between the folder's making and the claim's rename: the folder alone, or with what an earlier
    // run of the same id left, its claim among them.
    const auto left = [&](std::int64_t id, const std::map<std::string, std::string>& files) {
        const auto run = RunDirectory::of_run(folder, id);
        must(platform::create_folders(run.path));
        for (const auto& [name, text] : files) {
            must(platform::replace_file(run.path / to_path(name), text));
        }
        cloud.on(fmt::format("POST /v1/agent-runs/{}/complete", id), 200, "{}");
    };
    left(7, {});
    left(8,
         {{"done", "succeeded"},
          {"result.json", R"({"finished":true,"exit_code":0})"},
          {"report.json", R"({"attempts":1,"reported":true})"},
          {"worker.json", R"({"pid":1,"started":1})"}});
    left(9, {{"claim.json", R"({"run_id":9,"task_id":41,"launcher":1,"started":1})"}, {"done", "failed"}});
    std::string runs;
    for (const int id : {7, 8, 9}) {
        runs += fmt::format(R"({}{{"id":{},"task_id":42,"event_id":3,"status":"running",)"
                            R"("scheduled_for":"2026-03-05T12:00:00+00:00","claimed_by":"here"}})",
                            runs.empty() ? "[" : ",",
                            id);
    }
    cloud.on("GET /v1/agent-runs", 200, runs + "]");
    // A note that a living program is writing is no note yet.
    const auto notes = folder / "runs/.claiming";
    const auto copy = notes / to_path(platform::temporary_copy_name(notes));
    must(platform::append_file(copy, R"({"claim":)"));

    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(tick(), IsEmpty());
    for (const int id : {7, 8, 9}) {
        const auto completes = cloud.requests(fmt::format("POST /v1/agent-runs/{}/complete", id));
        ASSERT_THAT(completes, SizeIs(1)) << "run " << id;
        EXPECT_THAT(completes[0].body, HasSubstr(kLostLaunchError));
    }
    EXPECT_THAT(must(platform::list_folder(notes)), ElementsAre(copy));
}

// An earlier run of the same id and task, finished, whose `done` cannot be removed: a cut just after the first removal.
TEST_F(WorkerTest, AClaimCutBeforeItIsInPlaceLeavesNoEarlierRunsClaimToPassForIt) {
    const auto run = RunDirectory::of_run(folder, 10);
    must(run.claim(10, 42));
    must(platform::replace_file(run.path / "done" / "held", ""));

    EXPECT_FALSE(run.claim(10, 42));
    EXPECT_EQ(must(run.read_claim()), std::nullopt);
}

TEST_F(WorkerTest, AWorkerThatEndedBetweenItsResultAndItsReportIsReportedOnceAtALaterTick) {
    must(directory.write_run_result({.exit_code = 0, .finished = true, .content = "fine"}));
    must(directory.record_worker(platform::process_id()));
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(cloud.requests(kComplete), IsEmpty()) << "its worker may still report it";

    record_dead_worker(directory);
    // A run finished before reports were recorded, and long gone from the cloud's list.
    const auto older = RunDirectory::of_run(folder, 3);
    must(older.create({.run_id = 3, .task_id = 42}));
    must(older.write_run_result({}));
    record_dead_worker(older);

    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(sent(kComplete), HasSubstr(R"("status":"succeeded")"));
    EXPECT_THAT(cloud.requests("PUT " + note("result")), SizeIs(1));
    const auto asked = cloud.requests("GET /v1/agent-runs").size();
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(1));
    EXPECT_THAT(cloud.requests("POST /v1/agent-runs/3/complete"), IsEmpty());
    EXPECT_EQ(cloud.requests("GET /v1/agent-runs").size(), asked);
}

}  // namespace
}  // namespace tw::agents
