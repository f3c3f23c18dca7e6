#include <limits>

#include "agents/fixture.h"
#include "agents/runner.h"
#include "agents/scheduler.h"
#include "base/text.h"
#include "support/memory_credentials.h"

namespace tw::agents {
namespace {

using test::error_of;
using test::eventually;
using test::must;
using namespace testing;
using namespace std::chrono_literals;

constexpr auto kEvents = "GET /calendars/events";

/// One event for each task, all of them due.
std::string due_events(const std::vector<int>& task_ids) {
    std::vector<calendar::EventOut> events;
    events.reserve(task_ids.size());
    for (const int id : task_ids) {
        events.push_back({.id = id,
                          .title = "Brief",
                          .start_at = format_rfc3339(now() + 5min),
                          .agent_task_id = id,
                          .agent_enabled = true});
    }
    return json::compact(events);
}

TEST(DueOccurrences, AreThoseSwitchedOnThatStartInTheWindow) {
    const auto event = [](int id, const char* start, bool enabled = true, std::optional<int> task = 1) {
        return calendar::EventOut{.id = id, .start_at = start, .agent_task_id = task, .agent_enabled = enabled};
    };
    const auto from = *parse_rfc3339("2026-03-05T12:00:00Z");
    const auto due = collect_due_occurrences({event(1, "2026-03-05T14:10:00+02:00"),
                                              event(3, "2026-03-05T12:00:00Z"),
                                              event(2, "2026-03-05T12:00:00Z"),
                                              event(4, "2026-03-05T11:59:59Z"),
                                              event(5, "2026-03-05T12:10:01Z"),
                                              event(6, "2026-03-05T12:05:00"),
                                              event(7, "2026-03-05T12:05:00Z", false),
                                              event(8, "2026-03-05T12:05:00Z", true, std::nullopt),
                                              event(9, "2026-03-05T12:04:60Z"),
                                              event(10, "2026-03-05T14:06:00+0200")},
                                             from,
                                             from + 10min);
    const auto is = [](int id) { return Field(&Occurrence::event_id, id); };
    EXPECT_THAT(due, ElementsAre(is(2), is(3), is(10), is(1)));
}

TEST_F(AgentsTest, ATickAsksForItsWindowHoweverWide) {
    cloud.on(kEvents, 200, "[]");
    const auto window = [&](std::int64_t lookahead, std::int64_t backfill) {
        must(run_tick(client, folder, {lookahead, backfill}, *parse_rfc3339("2026-03-05T12:00:00.9Z")));
        return replace_all(cloud.requests().back().target, "%3A", ":");
    };
    EXPECT_THAT(window(10, 5), EndsWith("?window_start=2026-03-05T11:55:00Z&window_end=2026-03-05T12:10:00Z"));
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    EXPECT_THAT(window(kMost, kMost), EndsWith("?window_start=0001-01-01T00:00:00Z&window_end=9999-12-31T23:59:59Z"));
    EXPECT_THAT(window(0, -kMost - 1), HasSubstr("?window_start=9999-"));
}

TEST_F(AgentsTest, AClaimedRunThatIsNotLaunchedIsClosed) {
    cloud.on(kEvents, 200, due_events({41, 42}));
    cloud.on("GET /v1/agent-tasks/42", 200, task_json(false));
    const auto outcome = must(run_tick(client, folder, {}, now()));
    EXPECT_THAT(outcome,
                FieldsAre(0, 1, 1, ElementsAre(AllOf(StartsWith("Brief"), HasSubstr(": task fetch failed: ")))));
    EXPECT_THAT(cloud.requests(kComplete),
                ElementsAre(Field(&net::IncomingRequest::body, HasSubstr(R"("status":"failed")")),
                            Field(&net::IncomingRequest::body, HasSubstr(R"("status":"skipped")"))));
}

TEST_F(AgentsTest, ARunThatCouldNeitherBeLaunchedNorClosedIsClosedAtALaterTick) {
    platform::set_env("TW_AGENT_WORKER", to_text(home / "missing"));
    cloud.on(kComplete, 503, "");
    EXPECT_EQ(run_now(client, folder, 42).error().code, "launch_failed");
    cloud.on(kComplete, 200, "{}");
    cloud.on(kEvents, 200, "[]");
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_THAT(must(run_tick(client, folder, {}, now())).errors, IsEmpty());
    }
    EXPECT_THAT(cloud.requests(kComplete), SizeIs(2));
    EXPECT_THAT(sent(kComplete), AllOf(HasSubstr(R"("status":"failed")"), HasSubstr("spawning worker ")));
}

TEST_F(AgentsTest, AnExitBetweenClaimAndLaunchClosesTheRun) {
    cloud.on(kEvents, 200, due_events({42}));
    cloud.stall("GET /v1/agent-tasks/42");
    Scheduler scheduler([&] { return client.service; }, folder);
    scheduler.start_agent_scheduler({});
    ASSERT_TRUE(eventually([&] { return !cloud.requests("GET /v1/agent-tasks/42").empty(); }));

    scheduler.stop_agent_scheduler();
    EXPECT_TRUE(eventually([&] { return contains(sent(kComplete), R"("status":"failed")"); }));
}

TEST_F(AgentsTest, TheSchedulerWaitsForASignInAndKeepsItsStatus) {
    std::atomic<bool> signed_in = false;
    std::atomic<int> asked = 0;
    Scheduler scheduler(
        [&]() -> Result<cloud::Client> {
            ++asked;
            if (signed_in) return client.service;
            return fail("not logged in");
        },
        folder);
    scheduler.start_agent_scheduler({.tick = 5ms});
    ASSERT_TRUE(eventually([&] { return asked > 1; }));
    EXPECT_THAT(cloud.requests(), IsEmpty());

    signed_in = true;
    ASSERT_TRUE(eventually([&] { return scheduler.status().last_error.value_or("").starts_with("calendar fetch"); }));
    cloud.on(kClaim, 409, "");
    cloud.on(kEvents, 200, due_events({42}));
    ASSERT_TRUE(eventually([&] { return scheduler.status().total_skipped > 1; }));
    EXPECT_EQ(scheduler.status().last_error, std::nullopt);

    scheduler.stop_agent_scheduler();
    EXPECT_FALSE(scheduler.status().running);
}

TEST(RunnerOptions, AreReadFromLeftToRight) {
    const auto options = must(parse_runner_options(
        {"--tick-seconds", "9", "-v", "--tick-seconds", "+4", "--lookahead-minutes", "-5", "-h", "--nonsense"}));
    EXPECT_THAT(options, FieldsAre(true, false, true, 5, FieldsAre(-5, 5)));

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--once=1", "--help"}, "unknown argument '--once=1'"},
        {{"--backfill-minutes"}, "--backfill-minutes needs a value"},
        {{"--tick-seconds", "--once"}, "--tick-seconds: bad number '--once'"},
        {{"--tick-seconds", "-1"}, "--tick-seconds: bad number '-1'"},
        {{"--lookahead-minutes", "+-1"}, "--lookahead-minutes: bad number '+-1'"},
        {{"--lookahead-minutes", "9223372036854775808"}, "--lookahead-minutes: bad number '9223372036854775808'"},
    };
    for (const auto& [args, error] : refused) {
        EXPECT_EQ(error_of(parse_runner_options(args)), error);
    }
}

TEST_F(AgentsTest, TheRunnersTokenComesFromTheEnvironmentOrFromTwcli) {
    test::MemoryCredentials store;
    const std::vector<std::pair<std::string, std::optional<std::string>>> secrets = {
        {R"({"jwt":" abc "})", "abc"}, {" eyJ\n", "eyJ"}, {"abc", {}}, {R"({"jwt":" "})", {}}, {R"("eyJ")", {}}};
    for (const auto& [secret, jwt] : secrets) {
        must(store.write({"com.velmoracloud.twcli", "jwt"}, secret));
        EXPECT_EQ(runner_jwt(store), jwt) << secret;
    }
    platform::set_env("TW_AGENT_RUNNER_JWT", " ");
    platform::set_env("NIMBRA_JWT", "second\n");
    EXPECT_EQ(runner_jwt(store), "second");
    platform::set_env("TW_AGENT_RUNNER_JWT", "first");
    EXPECT_EQ(runner_jwt(store), "first");
}

TEST_F(AgentsTest, TheRunnersLoopTakesAFreshTokenAndBackfillsOnce) {
    test::MemoryCredentials store;
    std::stop_source stop;
    platform::set_env("NIMBRA_JWT", "old");
    cloud.on(kEvents, [&](const auto&) {
        if (platform::get_env("NIMBRA_JWT") == "new") stop.request_stop();
        platform::set_env("NIMBRA_JWT", "new");
        return net::HttpResponse{500};
    });
    runner_loop({.window = {.backfill_minutes = 10'000'000'000}}, 1ms, store, stop.get_token());

    const auto requests = cloud.requests();
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_THAT(requests[0].target, HasSubstr("window_start=0001"));
    EXPECT_THAT(requests[1].target, HasSubstr("window_start=2"));
    EXPECT_EQ(net::find_header(requests[1].headers, "Authorization"), "Bearer new");
}

}  // namespace
}  // namespace tw::agents
