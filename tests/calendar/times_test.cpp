#include "calendar/times.h"

#include <map>

#include "base/json.h"
#include "event_times.h"
#include "support/results.h"

namespace tw::calendar {
namespace {

struct EventTimes {
    std::string about;
    std::map<std::string, std::string> read;
    std::vector<std::string> refused;
    std::map<std::string, std::string> without_zone;

    static constexpr auto kJson = json::record("EventTimes",
                                               json::field("about", &EventTimes::about),
                                               json::field("read", &EventTimes::read),
                                               json::field("refused", &EventTimes::refused),
                                               json::field("without_zone", &EventTimes::without_zone));
};

std::optional<std::string> read_to_the_millisecond(std::string_view text) {
    const auto instant = parse_event_time(text);
    if (!instant) return std::nullopt;
    return format_rfc3339(std::chrono::floor<std::chrono::milliseconds>(*instant), 3);
}

// The web UI's test reads the same table, so that the page shows an event exactly when its agent can run.
TEST(EventTimes, ReadAsTheWebUiReadsThem) {
    const auto table = test::must(json::parse<EventTimes>(kEventTimes));
    for (const auto& [text, instant] : table.read) {
        EXPECT_EQ(read_to_the_millisecond(text), instant) << text;
    }
    for (const auto& text : table.refused) {
        EXPECT_EQ(read_to_the_millisecond(text), std::nullopt) << text;
    }
    for (const auto& [text, instant] : table.without_zone) {
        EXPECT_EQ(read_to_the_millisecond(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace tw::calendar
