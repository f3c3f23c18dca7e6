#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {

CommandTable calendar_commands(AppState& state) {
    using Client = calendar::CalendarClient;
    auto& client = state.calendar_client;
    CommandTable table;
    table.add("tw_calendar_list_calendars", keys(), client, &Client::fetch_calendars);
    table.add("tw_calendar_list_categories", keys(), client, &Client::fetch_calendar_categories);
    table.add("tw_calendar_list_events", keys("start", "end", "calendarId"), client, &Client::fetch_calendar_events);
    table.add("tw_calendar_create_event", keys("event"), client, &Client::create_calendar_event);
    table.add("tw_calendar_update_event", keys("eventId", "event"), client, &Client::update_calendar_event);
    table.add("tw_calendar_delete_event", keys("eventId"), client, &Client::delete_calendar_event);
    table.add("tw_calendar_find_free_slot", keys("request"), client, &Client::find_free_slot);
    return table;
}

}  // namespace tw::app
