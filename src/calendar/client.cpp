/*
 * Sends calendar requests to the cloud service and turns the answers into records or readable
 * errors. Each public method only chooses a method, a path and a body; `call` does the rest, from
 * obtaining a client to parsing the answer. When the status is not a success, the body is searched
 * for the service's own explanation, from the most specific form to the plainest.
 */
#include "calendar/client.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tw::calendar {
namespace {

constexpr auto kTimeout = std::chrono::seconds(15);
// Counted in characters, so an excerpt can take more bytes than this.
constexpr std::size_t kLongestExcerpt = 300;

/// A `detail` is a text, a list of validation failures, or anything else.
std::optional<std::string> describe_detail(const json::Value& detail) {
    if (detail.is_string()) return detail.get<std::string>();
    if (!detail.is_array()) return json::compact(detail);
    std::vector<std::string> messages;
    for (const auto& item : detail) {
        if (auto message = json::text_at(item, {"msg"})) messages.push_back(std::move(*message));
    }
    // A list without a single "msg", an empty one included, yields nothing, so that the caller
    // goes on to the other keys.
    if (messages.empty()) return std::nullopt;
    return join(messages, "; ");
}

std::string explanation(const net::HttpResponse& response) {
    const auto text = trim(response.body);
    if (text.empty()) return fmt::format("HTTP {}", response.status);
    // A body that is not JSON, such as an HTML page, is no error here: the lookups find nothing
    // and the excerpt below is used.
    const auto reply = json::parse_json_value(text).value_or(json::Value());
    if (const auto* detail = json::find(reply, {"detail"})) {
        if (auto described = describe_detail(*detail)) return *described;
    }
    for (const auto* key : {"message", "error"}) {
        if (auto message = json::text_at(reply, {key})) return *message;
    }
    // Cutting before repairing means that only the excerpt is copied, however long the body is.
    return utf8::lossy(utf8::first_characters(text, kLongestExcerpt));
}

std::string calendar_error(std::string_view url, const net::HttpResponse& response) {
    const bool refused = net::is_rejected_key(response.status);
    return fmt::format("{}{}: {}", refused ? "NIMBRA_AUTH_REJECTED: " : "", url, explanation(response));
}

std::string event_path(std::int64_t event_id) {
    return fmt::format("/calendars/events/{}", event_id);
}

/// With its members in the order of their keys.
template <class Record>
std::string body_of(const Record& record) {
    return json::compact(json::to_value(record));
}

}  // namespace

CalendarClient::CalendarClient(cloud::ClientSource source, std::stop_token stop)
    : source_(std::move(source)), stop_(std::move(stop)) {}

// Every request goes through here, so the time limit, the stop token and the form of errors are
// the same for all of them.
template <class Answer>
Result<Answer> CalendarClient::call(cloud::Request request) const {
    TW_TRY(const auto client, source_());
    request.timeout = kTimeout;
    request.stop = stop_;
    TW_TRY(const auto response, client.send(request));
    const auto url = client.url_of(request.path);
    // The status is judged before the body is parsed, as an error's body does not have the form of
    // `Answer`.
    if (!response.is_success()) return fail(calendar_error(url, response));
    // With no answer expected, the body is ignored; an empty one would not parse as JSON.
    if constexpr (std::is_void_v<Answer>) {
        return {};
    } else {
        return context(json::parse<Answer>(response.body), "parse " + url);
    }
}

Result<std::vector<CalendarOut>> CalendarClient::fetch_calendars() const {
    return call<std::vector<CalendarOut>>({.path = "/calendars/calendars"});
}

Result<std::vector<CategoryOut>> CalendarClient::fetch_calendar_categories() const {
    return call<std::vector<CategoryOut>>({.path = "/calendars/categories"});
}

Result<std::vector<EventOut>> CalendarClient::fetch_calendar_events(std::string_view window_start,
                                                                    std::string_view window_end,
                                                                    std::optional<std::int64_t> calendar_id) const {
    // The times are encoded because a "+" in an offset such as "+01:00" could otherwise be read as
    // a space.
    auto path = fmt::format(
        "/calendars/events?window_start={}&window_end={}", percent_encode(window_start), percent_encode(window_end));
    if (calendar_id) path += fmt::format("&calendar_id={}", *calendar_id);
    return call<std::vector<EventOut>>({.path = path});
}

Result<EventOut> CalendarClient::create_calendar_event(const EventIn& event) const {
    return call<EventOut>({.method = "POST", .path = "/calendars/events", .body = body_of(event)});
}

Result<EventOut> CalendarClient::update_calendar_event(std::int64_t event_id, const EventIn& event) const {
    // Optional members without a value are left out of this body, but title, start and end are
    // always in it, so the caller has to fill them for an update too.
    return call<EventOut>({.method = "PATCH", .path = event_path(event_id), .body = body_of(event)});
}

Result<void> CalendarClient::delete_calendar_event(std::int64_t event_id) const {
    return call<void>({.method = "DELETE", .path = event_path(event_id)});
}

Result<FreeSlotResponse> CalendarClient::find_free_slot(const FreeSlotRequest& request) const {
    return call<FreeSlotResponse>({.method = "POST", .path = "/calendars/find_free_slot", .body = body_of(request)});
}

}  // namespace tw::calendar
