/*
 * Describes the records exchanged with the calendar service and how each maps to JSON. Every
 * struct pairs its members with a `kJson` table, which holds the names used on the wire; a member
 * missing from that table does not travel. Records that are sent leave out optional members
 * without a value, while records that are received mostly fall back to a default when a key is
 * missing. Times stay texts throughout, so nothing here checks their form or order.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

/// What travels to and from the cloud's calendar. Times are passed on as texts.
namespace tw::calendar {

/// An event as the web UI writes it. In an update, what is absent stays as it is.
struct EventIn {
    // The title and the two times are not optional, so they are written even when empty: an
    // untouched title goes out as "".
    std::string title;
    std::string start_at;
    std::string end_at;
    // From here on, no value and an empty value differ: an empty text is sent, an absent one is
    // not.
    std::optional<std::string> tz_name;
    std::optional<std::string> description;
    std::optional<std::string> location;
    // Three states: true and false are both sent, and only an absent value leaves the matter open.
    std::optional<bool> all_day;
    std::optional<std::string> show_as;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> calendar_id;
    std::optional<std::int64_t> reminder_minutes;
    std::optional<std::string> rrule;
    std::optional<std::int64_t> agent_task_id;
    std::optional<bool> agent_enabled;
    // Carried as raw JSON, so its content can change without a change to this record.
    std::optional<json::Value> agent_params;
    // A flag of its own, since leaving out the agent's other fields means "no change" and not
    // "remove".
    std::optional<bool> clear_agent;

    // The table must stand below the members, because its initializer can only name those already
    // declared. The same holds for the other records.
    static constexpr auto kJson =
        json::record("EventIn",
                     json::field("title", &EventIn::title),
                     json::field("start_at", &EventIn::start_at),
                     json::field("end_at", &EventIn::end_at),
                     json::field("tz_name", &EventIn::tz_name).omit_if_absent(),
                     json::field("description", &EventIn::description).omit_if_absent(),
                     json::field("location", &EventIn::location).omit_if_absent(),
                     json::field("all_day", &EventIn::all_day).omit_if_absent(),
                     json::field("show_as", &EventIn::show_as).omit_if_absent(),
                     json::field("category_id", &EventIn::category_id).omit_if_absent(),
                     json::field("calendar_id", &EventIn::calendar_id).omit_if_absent(),
                     json::field("reminder_minutes", &EventIn::reminder_minutes).omit_if_absent(),
                     json::field("rrule", &EventIn::rrule).omit_if_absent(),
                     json::field("agent_task_id", &EventIn::agent_task_id).omit_if_absent(),
                     json::field("agent_enabled", &EventIn::agent_enabled).omit_if_absent(),
                     json::field("agent_params", &EventIn::agent_params).omit_if_absent(),
                     json::field("clear_agent", &EventIn::clear_agent).omit_if_absent());
};

// An event as the service returns it. Unlike in `EventIn`, members such as `tz_name` and `all_day`
// are plain values here, so a reader needs no check for absence but cannot tell a missing key from
// a default.
struct EventOut {
    // Stays 0 when the answer has no id, so 0 cannot be relied on to name an event.
    std::int64_t id = 0;
    std::string title;
    std::string start_at;
    std::string end_at;
    std::string tz_name;
    bool all_day = false;
    std::string status;
    std::string show_as;
    std::int64_t calendar_id = 0;
    // The id, name and color of the category are separate optionals; nothing here ensures that
    // they are present together.
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    std::optional<std::string> category_color;
    std::optional<std::string> description;
    std::optional<std::string> location;
    std::optional<std::int64_t> reminder_minutes;
    std::optional<std::string> rrule;
    std::optional<std::int64_t> agent_task_id;
    bool agent_enabled = false;
    std::optional<json::Value> agent_params;

    // Plain members carry a fallback, while the optional ones need none, as they can be empty. A
    // new plain member without a fallback would make its key required.
    static constexpr auto kJson = json::record("EventOut",
                                               json::field("id", &EventOut::id).or_default(),
                                               json::field("title", &EventOut::title).or_default(),
                                               json::field("start_at", &EventOut::start_at).or_default(),
                                               json::field("end_at", &EventOut::end_at).or_default(),
                                               json::field("tz_name", &EventOut::tz_name).or_default(),
                                               json::field("all_day", &EventOut::all_day).or_default(),
                                               json::field("status", &EventOut::status).or_default(),
                                               json::field("show_as", &EventOut::show_as).or_default(),
                                               json::field("calendar_id", &EventOut::calendar_id).or_default(),
                                               json::field("category_id", &EventOut::category_id),
                                               json::field("category_name", &EventOut::category_name),
                                               json::field("category_color", &EventOut::category_color),
                                               json::field("description", &EventOut::description),
                                               json::field("location", &EventOut::location),
                                               json::field("reminder_minutes", &EventOut::reminder_minutes),
                                               json::field("rrule", &EventOut::rrule),
                                               json::field("agent_task_id", &EventOut::agent_task_id),
                                               json::field("agent_enabled", &EventOut::agent_enabled).or_default(),
                                               json::field("agent_params", &EventOut::agent_params));
};

// A calendar in the service's list. The id and the name have no fallback, in contrast to those of
// an event, so an entry has to bring both.
struct CalendarOut {
    std::int64_t id = 0;
    std::string name;
    // Optional here but a plain text in `CategoryOut`: a calendar without a color has no value, a
    // category without one has an empty text.
    std::optional<std::string> color;
    bool is_default = false;
    std::int64_t event_count = 0;

    static constexpr auto kJson = json::record("CalendarOut",
                                               json::field("id", &CalendarOut::id),
                                               json::field("name", &CalendarOut::name),
                                               json::field("color", &CalendarOut::color),
                                               json::field("is_default", &CalendarOut::is_default).or_default(),
                                               json::field("event_count", &CalendarOut::event_count).or_default());
};

// Has the same required keys as a calendar, the id and the name; the color and the count fall back
// to "" and 0.
struct CategoryOut {
    std::int64_t id = 0;
    std::string name;
    std::string color;
    std::int64_t event_count = 0;

    static constexpr auto kJson = json::record("CategoryOut",
                                               json::field("id", &CategoryOut::id),
                                               json::field("name", &CategoryOut::name),
                                               json::field("color", &CategoryOut::color).or_default(),
                                               json::field("event_count", &CategoryOut::event_count).or_default());
};

// Asks for gaps in a span of time. Only the window has to be given; an optional member without a
// value is not sent, which leaves that choice to the service.
struct FreeSlotRequest {
    // The window travels in the JSON body, so its texts need no percent-encoding, unlike those in
    // the query for events.
    std::string window_start;
    std::string window_end;
    std::optional<std::int64_t> duration_minutes;
    // An hour of 0 is a value and is sent; only an absent one is left out, so 0 must not be used
    // to mean "not set".
    std::optional<std::int64_t> work_start_hour;
    std::optional<std::int64_t> work_end_hour;
    std::optional<std::int64_t> max_results;

    static constexpr auto kJson =
        json::record("FreeSlotRequest",
                     json::field("window_start", &FreeSlotRequest::window_start),
                     json::field("window_end", &FreeSlotRequest::window_end),
                     json::field("duration_minutes", &FreeSlotRequest::duration_minutes).omit_if_absent(),
                     json::field("work_start_hour", &FreeSlotRequest::work_start_hour).omit_if_absent(),
                     json::field("work_end_hour", &FreeSlotRequest::work_end_hour).omit_if_absent(),
                     json::field("max_results", &FreeSlotRequest::max_results).omit_if_absent());
};

// One gap. Neither end has a fallback, so a slot with only one of them is not accepted.
struct FreeSlot {
    std::string start_at;
    std::string end_at;

    static constexpr auto kJson = json::record(
        "FreeSlot", json::field("start_at", &FreeSlot::start_at), json::field("end_at", &FreeSlot::end_at));
};

struct FreeSlotResponse {
    std::vector<FreeSlot> slots;
    // Taken from the answer and not computed from `slots`, so code that walks the list should go
    // by the list's own size.
    std::int64_t slots_found = 0;
    std::int64_t busy_events_considered = 0;
    std::string window_start;
    std::string window_end;
    // Remarks from the service as plain texts; the list is empty when the answer has none.
    std::vector<std::string> caveats;

    // Each key has a fallback, so an answer of "{}" reads as no slots, counts of 0 and empty
    // texts. A missing list therefore looks the same as a search that found nothing.
    static constexpr auto kJson =
        json::record("FreeSlotResponse",
                     json::field("slots", &FreeSlotResponse::slots).or_default(),
                     json::field("slots_found", &FreeSlotResponse::slots_found).or_default(),
                     json::field("busy_events_considered", &FreeSlotResponse::busy_events_considered).or_default(),
                     json::field("window_start", &FreeSlotResponse::window_start).or_default(),
                     json::field("window_end", &FreeSlotResponse::window_end).or_default(),
                     json::field("caveats", &FreeSlotResponse::caveats).or_default());
};

}  // namespace tw::calendar
