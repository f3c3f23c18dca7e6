#include "app/dispatcher.h"

#include <latch>

#include "app/permissions.h"
#include "app/test_app.h"
#include "platform/environment.h"
#include "support/results.h"

namespace tw::app {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

struct Refusal {
    std::string code;

    static constexpr auto kJson = json::record("Refusal", json::field("code", &Refusal::code));
};

void post(Dispatcher& dispatcher, std::string command, std::string payload = "{}") {
    dispatcher.invoke_handler(
        {std::string(web_ui_origin()), std::move(command), std::move(payload), [](const auto&) {}});
}

TEST(Dispatcher, DecodesArgumentsAndAnswersWithTheBodysResult) {
    CommandTable table;
    table.add("poll", keys("id", "sinceSeq"), [](std::string_view id, std::optional<std::uint64_t> since) {
        return fmt::format("{}@{}", id, since.value_or(99));
    });
    table.add("nothing", keys(), [] {});
    table.add("failing", keys(), []() -> Result<int> { return fail("not logged in"); });
    table.add("gated", keys(), []() -> Result<void, Refusal> { return tl::unexpected(Refusal{"tier"}); });
    Dispatcher dispatcher({table});

    const std::string invalid_id = "rejected: \"invalid args `id` for command `poll`: ";
    const std::vector<std::array<std::string, 3>> cases = {
        {"poll", R"({"id":"a","sinceSeq":3,"extra":1})", R"("a@3")"},
        {"poll", R"({"id":"a","sinceSeq":null})", R"("a@99")"},
        {"poll", R"({"sinceSeq":-1})", invalid_id + "command poll missing required key id\""},
        {"poll", "[1]", invalid_id + "command poll missing required key id\""},
        {"poll", R"({"id":null})", invalid_id + "invalid type: null, expected a string\""},
        {"poll", "", invalid_id + "command poll expected a value for key id but the IPC call used a bytes payload\""},
        {"poll",
         R"({"id":"a","sinceSeq":-1})",
         "rejected: \"invalid args `sinceSeq` for command `poll`: invalid value: integer `-1`, expected u64\""},
        {"nothing", "", "null"},
        {"failing", "{}", R"(rejected: "not logged in")"},
        {"gated", "{}", R"(rejected: {"code":"tier"})"},
        {"POLL", "{}", R"(rejected: "Command POLL not allowed by ACL")"},
    };
    for (const auto& [command, payload, expected] : cases) {
        EXPECT_EQ(call(dispatcher, command, payload), expected);
    }
}

TEST(Dispatcher, EachCommandReadsItsKeysAsTheirKinds) {
    TestApp app;
    // Refused before the body runs, so no command here touches a file or the cloud.
    const std::vector<std::array<std::string, 4>> cases = {
        {"nimbra_login", R"({"email":"a@b","password":"pw"})", "remember", "missing required key remember"},
        {"tw_task_done", R"({"localId":"a"})", "completed", "missing required key completed"},
        {"tw_module_call", R"({"command":"run"})", "params", "missing required key params"},
        {"tw_read_memory_file", R"({"path":null})", "path", "invalid type: null, expected a string"},
        {"tw_calendar_update_event",
         R"({"eventId":"7","event":null})",
         "eventId",
         R"(invalid type: string "7", expected i64)"},
        {"tw_agent_task_delete",
         R"({"taskId":9223372036854775808})",
         "taskId",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"tw_terminal_poll",
         R"({"id":"t","sinceSeq":1.5})",
         "sinceSeq",
         "invalid type: floating point `1.5`, expected u64"},
        {"prose_poll", R"({"sessionId":"s","lastSeq":-1})", "lastSeq", "invalid value: integer `-1`, expected u64"},
        {"tw_revoke_device",
         R"({"deviceId":"x"})",
         "deviceId",
         R"(invalid value: string "x", expected a formatted UUID string)"},
        {"tw_calendar_create_event", R"({"event":null})", "event", "invalid type: null, expected struct EventIn"},
    };
    for (const auto& [command, payload, key, reason] : cases) {
        const auto missing = reason.starts_with("missing") ? fmt::format("command {} ", command) : "";
        const auto text = fmt::format("invalid args `{}` for command `{}`: {}{}", key, command, missing, reason);
        EXPECT_EQ(app.call(command, payload), "rejected: " + json::compact(text));
    }
}

TEST(Dispatcher, AStalledCallHoldsUpOnlyTheLaterCallsOfItsOwnFeature) {
    std::latch release(1);
    std::vector<int> order;
    CommandTable slow;
    slow.add("stall", keys(), [&] { release.wait(); });
    slow.add("note", keys("n"), [&](int n) { order.push_back(n); });
    slow.add("overlapping", keys(), [] { return true; }).asynchronous();
    CommandTable other;
    other.add("other", keys(), [] { return true; });
    Dispatcher dispatcher({slow, other});

    post(dispatcher, "stall");
    for (const auto* payload : {R"({"n":1})", R"({"n":2})", R"({"n":3})"}) {
        post(dispatcher, "note", payload);
    }
    EXPECT_EQ(call(dispatcher, "other"), "true");
    EXPECT_EQ(call(dispatcher, "overlapping"), "true");
    EXPECT_FALSE(dispatcher.wait_until_idle(Duration(1)));
    EXPECT_THAT(order, ElementsAre());

    release.count_down();
    ASSERT_TRUE(dispatcher.wait_until_idle(std::chrono::minutes(1)));
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST(Dispatcher, AnEscapingExceptionIsLoggedAndFailsOnlyThatCall) {
    const test::TempHome home;
    CommandTable table;
    table.add("broken", keys(), []() -> int { throw std::out_of_range("no such row"); });
    table.add("odd", keys(), []() -> int { throw 7; });
    Dispatcher dispatcher({table});

    EXPECT_EQ(call(dispatcher, "broken"), R"(rejected: "internal error in broken: no such row")");
    EXPECT_THAT(call(dispatcher, "odd"), HasSubstr("<non-string panic payload>"));
    EXPECT_THAT(home.log(), ContainsRegex("PANIC at .*dispatcher_test.cpp:.*: no such row .backtrace disabled"));
}

TEST(Dispatcher, RightsFollowTheWholeOrigin) {
    CommandTable table;
    table.add("tw_module_list", keys(), [] {});
    table.add("tw_terminal_start", keys(), [] {});
    Dispatcher dispatcher({table});

    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        {std::string(web_ui_origin()), true, true},
        {"http://127.0.0.1:28789", true, false},
        {"http://localhost:28789", true, false},
        {"http://127.0.0.1:2878", false, false},
        {"https://127.0.0.1:28789", false, false},
        {"tidewell://localhost.example", false, false},
        {"http://localhost:1420", false, false},
        {"null", false, false},
    };
    for (const auto& [origin, may_list_modules, may_start_shells] : cases) {
        EXPECT_EQ(call(dispatcher, "tw_module_list", "{}", origin) == "null", may_list_modules) << origin;
        EXPECT_EQ(call(dispatcher, "tw_terminal_start", "{}", origin) == "null", may_start_shells) << origin;
    }
}

TEST(Dispatcher, InTheBrowsersWindowTheWebUisRightsGoWithItsOrigin) {
    const test::TempHome home;
    platform::set_env("TIDEWELL_WINDOW", "chromium");
    CommandTable table;
    table.add("tw_terminal_start", keys(), [] {});
    Dispatcher dispatcher({table});
    EXPECT_EQ(call(dispatcher, "tw_terminal_start", "{}", "https://tidewell.localhost"), "null");
    for (const auto* origin : {"tidewell://localhost", "https://tidewell.localhost:443", "http://tidewell.localhost"}) {
        EXPECT_NE(call(dispatcher, "tw_terminal_start", "{}", origin), "null") << origin;
    }
}

}  // namespace
}  // namespace tw::app
