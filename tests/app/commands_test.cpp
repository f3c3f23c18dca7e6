#include "app/test_app.h"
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

}  // namespace
}  // namespace tw::app
