#pragma once

#include <stop_token>
#include <string_view>

#include "calendar/records.h"
#include "cloud/client.h"

namespace tw::calendar {

/// The cloud's calendar. An error is "<url>: <the service's own explanation>", after "NIMBRA_AUTH_REJECTED: " when the
/// key was refused.
class CalendarClient {
public:
    /// `source` is asked anew for each request.
    explicit CalendarClient(cloud::ClientSource source, std::stop_token stop = {});

    [[nodiscard]] Result<std::vector<CalendarOut>> fetch_calendars() const;
    [[nodiscard]] Result<std::vector<CategoryOut>> fetch_calendar_categories() const;
    [[nodiscard]] Result<std::vector<EventOut>> fetch_calendar_events(std::string_view window_start,
                                                                      std::string_view window_end,
                                                                      std::optional<std::int64_t> calendar_id) const;

    [[nodiscard]] Result<EventOut> create_calendar_event(const EventIn& event) const;
    [[nodiscard]] Result<EventOut> update_calendar_event(std::int64_t event_id, const EventIn& event) const;
    [[nodiscard]] Result<void> delete_calendar_event(std::int64_t event_id) const;

    [[nodiscard]] Result<FreeSlotResponse> find_free_slot(const FreeSlotRequest& request) const;

private:
    template <class Answer>
    Result<Answer> call(cloud::Request request) const;

    cloud::ClientSource source_;
    std::stop_token stop_;
};

}  // namespace tw::calendar
