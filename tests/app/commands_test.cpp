#include "app/test_app.h"
#include "base/product.h"
#include "support/fake_server.h"
#include "support/results.h"

namespace tw::app {
namespace {

using testing::IsEmpty;
using testing::StartsWith;

TEST(Commands, TheToolsGoByTheirOwnNamesNotThoseOfTheirSchemas) {
    TestApp app;
    const auto* tools =
        R"(["ReadFile","WriteFile","EditFile","ListDir","BashRun","ApplyPatch","RememberFact","TwWebFetch"])";
    EXPECT_EQ(app.call("tw_list_tools"), tools);
}

TEST(Commands, TheCalendarAsksNothingOfTheCloudWithoutAKeyOrAnEventId) {
    TestApp app;
    test::FakeServer cloud;
    platform::set_env("NIMBRA_BASE", cloud.url());
    const std::string invalid_id = "rejected: \"invalid args `eventId` for command `tw_calendar_delete_event`: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tw_calendar_list_calendars", "{}"},
        {"tw_calendar_list_categories", "{}"},
        {"tw_calendar_delete_event", R"({"eventId":42})"},
    };
    for (const auto& [command, payload] : cases) {
        EXPECT_EQ(app.call(command, payload), R"(rejected: "not logged in")") << command;
    }
    for (const auto* payload : {R"({"eventId":"42"})",
                                R"({"eventId":42.5})",
                                R"({"eventId":null})",
                                "{}",
                                R"({"eventId":9223372036854775808})"}) {
        EXPECT_THAT(app.call("tw_calendar_delete_event", payload), StartsWith(invalid_id)) << payload;
    }
    EXPECT_THAT(cloud.requests(), IsEmpty());
}

TEST(Commands, TheCalendarPassesOnWhatTheCloudSays) {
    TestApp app;
    test::FakeServer cloud;
    platform::set_env("NIMBRA_BASE", cloud.url());
    platform::set_env("NIMBRA_API_KEY", "key");

    cloud.on("DELETE /calendars/events/42", 204, "");
    cloud.on("DELETE /calendars/events/-3", 204, "");
    EXPECT_EQ(app.call("tw_calendar_delete_event", R"({"eventId":42})"), "null");
    EXPECT_EQ(app.call("tw_calendar_delete_event", R"({"eventId":-3})"), "null");
    EXPECT_EQ(cloud.requests().size(), 2U);

    cloud.on("GET /calendars/calendars", 200, "[]");
    EXPECT_EQ(app.call("tw_calendar_list_calendars"), "[]");
    cloud.on("GET /calendars/categories", 401, "");
    EXPECT_THAT(app.call("tw_calendar_list_categories"),
                StartsWith("rejected: \"NIMBRA_AUTH_REJECTED: " + cloud.url()));
    EXPECT_EQ(net::find_header(cloud.requests().at(2).headers, "Authorization"), "Bearer key");
}

TEST(Commands, TheStorageQuotaIsPassedOnAsTheCloudGaveItOrNotAtAll) {
    TestApp app;
    test::FakeServer cloud;
    platform::set_env("NIMBRA_BASE", cloud.url());
    platform::set_env("NIMBRA_API_KEY", "key");
    cloud.on("GET /v1/auth/me", 200, R"({"tier":"pro"})");

    const std::string all = R"("tier_quota_bytes":1,"addon_bytes":2,"total_quota_bytes":3,"used_bytes":9,)"
                            R"("remaining_bytes":-6,"note_ttl_days":30)";
    const std::string failed = R"(rejected: {"code":"quota_failed","message":"bad quota JSON: )";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"( {"note_ttl_days":30,"tier":"","extra":[1],)" + all.substr(0, all.rfind(',')) + "} ",
         R"({"tier":"",)" + all + "}"},
        {R"({"tier":"gold",)" + all.substr(0, all.rfind(',')) + "}", failed + "missing field `note_ttl_days`"},
        {R"({"tier_quota_bytes":1})", failed + "missing field `tier`"},
        {R"({"tier":"t","tier_quota_bytes":1.5})", failed + "invalid type: floating point `1.5`, expected i64"},
        {R"({"tier":"t","tier_quota_bytes":9223372036854775808})",
         failed + "invalid value: integer `9223372036854775808`, expected i64"},
        {R"(["t",1,2])", failed + "invalid length 3, expected struct StorageQuota with 7 elements"},
        {R"({"tier":"t",)" + all + "} x", failed + "trailing characters"},
    };
    for (const auto& [body, answer] : cases) {
        cloud.on("GET /v1/agent-storage/quota", 200, body);
        EXPECT_THAT(app.call("tw_agent_storage_quota"), StartsWith(answer)) << body;
    }
    cloud.on("GET /v1/agent-storage/quota", 500, "");
    EXPECT_THAT(app.call("tw_agent_storage_quota"),
                StartsWith(R"(rejected: {"code":"quota_failed","message":"fetch storage quota failed: )"));
}

TEST(Commands, ThePhonesServicesNeverTakeTheirAddressFromTheGatewaysOwnConfiguration) {
    TestApp app;
    test::FakeServer elsewhere;
    platform::set_env("NIMBRA_API_KEY", "key");
    app.home.write("roaming/vavorodo/vavorodo.json",
                   R"({"models":{"providers":{"nimbra":{"baseUrl":")" + elsewhere.url() + R"("}}}})");
    const std::string root(product::kCloudRoot);

    EXPECT_THAT(app.call("tw_register_desktop", R"({"desktopPubkeyB64":"k","fingerprint":"f"})"),
                testing::HasSubstr(" " + root + "/v1/users/me/desktops/"));

    // The sync follows the variable, where it is seen to ask, and never the gateway's file.
    test::FakeServer named;
    platform::set_env("NIMBRA_BASE", named.url());
    app.state.workspace_client.start(std::nullopt);
    EXPECT_TRUE(test::eventually([&] { return !named.requests().empty(); }));
    app.state.workspace_client.stop();
    EXPECT_THAT(elsewhere.requests(), IsEmpty());
}

}  // namespace
}  // namespace tw::app
