#include "calendar/times.h"

namespace tw::calendar {

std::optional<Instant> parse_event_time(std::string_view text) {
    const auto instant = parse_rfc3339(text);
    // A clock without leap seconds cannot say when 23:59:60 is, and the calendar counts no year 0: the page's reader
    // refuses both too, so that an event is shown exactly when its agent can run.
    if (!instant || text.starts_with("0000") || text.substr(17, 2) == "60") return std::nullopt;
    return instant;
}

}  // namespace tw::calendar
