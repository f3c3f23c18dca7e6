#pragma once

#include <optional>
#include <string_view>

#include "base/time.h"

namespace tw::calendar {

/// When an event starts or ends, read from the service's text as the agent scheduler and the web UI both read it: an
/// RFC 3339 time (see `parse_rfc3339`) in the years 1 to 9999 and without a leap second. The web UI reads a time
/// without a zone as UTC; here it is no time.
std::optional<Instant> parse_event_time(std::string_view text);

}  // namespace tw::calendar
