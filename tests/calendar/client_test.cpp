#include "calendar/client.h"

#include "support/fake_server.h"
#include "support/results.h"

namespace tw::calendar {
namespace {

using test::error_of;
using test::must;
using namespace testing;

struct CalendarTest : Test {
    test::FakeServer cloud;
    CalendarClient client{[this] { return cloud::Client{cloud.url() + "/v1/", "key"}; }};
};

TEST_F(CalendarTest, SendsOnlyWhatIsPresentAndFillsInWhatTheAnswerLacks) {
    cloud.on("PATCH /calendars/events/7", 200, R"({"id":7,"agent_params":{"b":1,"a":[]}})");
    const auto event = must(json::parse<EventIn>(
        R"({"title":"t","start_at":"s","end_at":"e","location":"","rrule":null,"agent_params":null,"clear_agent":false})"));
    EXPECT_THAT(json::compact(must(client.update_calendar_event(7, event))),
                AllOf(StartsWith(R"({"id":7,"title":"",)"), EndsWith(R"(false,"agent_params":{"a":[],"b":1}})")));
    EXPECT_EQ(cloud.requests().at(0).body,
              R"({"clear_agent":false,"end_at":"e","location":"","start_at":"s","title":"t"})");

    cloud.on("GET /calendars/events", 200, "[]");
    must(client.fetch_calendar_events("10:00+01", "a&b", -3));
    EXPECT_EQ(cloud.requests().at(1).target,
              "/calendars/events?window_start=10%3A00%2B01&window_end=a%26b&calendar_id=-3");
}

TEST_F(CalendarTest, ARefusalCarriesTheServicesOwnExplanation) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"detail":"gone","message":"m"})", "gone"},
        {R"({"detail":[{"msg":"a"},7,{"msg":"b"}]})", "a; b"},
        {R"({"detail":[7],"message":"m","error":"e"})", "m"},
        {R"({"detail":{"x":1}})", R"({"x":1})"},
        {R"({"error":"e"})", "e"},
        {" " + std::string(299, 'x') + "éé", std::string(299, 'x') + "é"},
        {" ", "HTTP 422"},
    };
    const auto url = cloud.url() + "/calendars/events/1";
    for (const auto& [body, explanation] : cases) {
        cloud.on("DELETE /calendars/events/1", 422, body);
        EXPECT_EQ(error_of(client.delete_calendar_event(1)), url + ": " + explanation);
    }
    cloud.on("DELETE /calendars/events/1", 403, "");
    EXPECT_EQ(error_of(client.delete_calendar_event(1)), "NIMBRA_AUTH_REJECTED: " + url + ": HTTP 403");
}

TEST_F(CalendarTest, FailsWithoutAKeyOrAReadableAnswer) {
    EXPECT_EQ(error_of(CalendarClient([] { return fail("not logged in"); }).fetch_calendars()), "not logged in");
    cloud.on("GET /calendars/categories", 200, R"([{"id":1,"name":"n","color":null}])");
    EXPECT_THAT(error_of(client.fetch_calendar_categories()),
                StartsWith("parse " + cloud.url() + "/calendars/categories: invalid type: null"));
}

}  // namespace
}  // namespace tw::calendar
