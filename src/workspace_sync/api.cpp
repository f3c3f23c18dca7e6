/*
 * Sends the workspace requests (poll, fetch, post) and reduces each outcome to an `ApiResult`.
 * Every answer passes through `body_of`, which sorts the failures and keeps the HTTP status where
 * the service refused, so that callers can tell a rejected key or a missing note from a broken
 * connection. Paths of notes come from `note_path`, which turns down unusable ids before anything
 * is sent.
 */
#include "workspace_sync/api.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/environment.h"

namespace tw::workspace_sync {
namespace {

constexpr std::string_view kWorkspace = "/v1/users/me/workspace";
constexpr Duration kNoteTimeout = std::chrono::seconds(15);

// Status 0 stands for a failure that was not a refusal by the service.
tl::unexpected<NimbraError> failure(std::string text, int status = 0) {
    return tl::unexpected(NimbraError{{std::move(text)}, status});
}

// The order of the tests matters. The status goes first, so a 500 whose body broke off is still
// reported as HTTP 500, while a 200 whose body broke off falls through to "read body". A status of
// 400 or more implies that there is a response, which makes reading its body valid.
ApiResult<std::string> body_of(const net::HttpResult& answer) {
    if (answer) return utf8::lossy(answer->body);
    const auto& error = answer.error();
    const int status = error.response ? error.response->status : 0;
    if (net::is_rejected_key(status)) return failure("not logged in", status);
    if (status >= 400) {
        return failure(fmt::format("Nimbra request failed: HTTP {}: {}", status, utf8::lossy(error.response->body)),
                       status);
    }
    if (error.kind == net::HttpError::Kind::Body) return failure("read body: " + error.cause);
    return failure("Nimbra request failed: " + error.text);
}

template <class T>
ApiResult<T> parse_body(const std::string& body) {
    auto parsed = json::parse<T>(body);
    // The service did answer, but the error carries status 0, so it is not taken for a refusal.
    if (!parsed) return failure("Nimbra JSON parse: " + parsed.error().text);
    return std::move(*parsed);
}

ApiResult<std::string> note_path(std::string_view note_id) {
    // No encoding keeps these three from naming another resource.
    if (note_id.empty() || note_id == "." || note_id == "..") return failure("not a valid note id");
    // Encoding keeps the id within one path segment: "a?b" becomes "a%3Fb" instead of starting a
    // query.
    return fmt::format("{}/notes/{}", kWorkspace, percent_encode(note_id));
}

}  // namespace

// The first variable that is set wins, though a blank override is passed over. Machines with none
// of the three share the name "tidewell-desktop".
std::string desktop_device_id() {
    if (auto chosen = platform::non_blank_env("NIMBRA_DESKTOP_DEVICE_ID")) return *chosen;
    if (auto computer = platform::get_env("COMPUTERNAME")) return *computer;
    return platform::get_env("HOSTNAME").value_or("tidewell-desktop");
}

// `limits.timeout` has to exceed `limits.hold`, or a quiet poll would end as an error before the
// service answers. A hold of 30 s with a timeout of 45 s leaves 15 s for the answer.
ApiResult<std::vector<WorkspaceEvent>> WorkspaceApi::poll(std::int64_t since_event_id, PollLimits limits) const {
    const auto path =
        fmt::format("{}/poll?since_event_id={}&timeout_seconds={}", kWorkspace, since_event_id, limits.hold.count());
    TW_TRY(const auto body, body_of(client.fetch({.path = path, .timeout = limits.timeout, .stop = stop})));
    // A blank body means no events; parsed as JSON it would be an error.
    if (is_blank(body)) return {};
    return parse_body<std::vector<WorkspaceEvent>>(body);
}

ApiResult<NoteApiResponse> WorkspaceApi::fetch_note(std::string_view note_id) const {
    TW_TRY(const auto path, note_path(note_id));
    const auto body = body_of(client.fetch({.path = path, .timeout = kNoteTimeout, .stop = stop}));
    // Replaces the general "HTTP 404" text but keeps the status. Other errors pass through
    // `and_then` untouched.
    if (!body && body.error().status == 404) return failure("note not found", 404);
    return body.and_then(parse_body<NoteApiResponse>);
}

ApiResult<void> WorkspaceApi::post_note_subkey(std::string_view note_id,
                                               std::string_view subkey,
                                               const json::Value& value) const {
    TW_TRY(const auto path, note_path(note_id));
    const auto answer = client.fetch({.method = "POST",
                                      .path = fmt::format("{}/{}", path, subkey),
                                      .body = json::compact(value),
                                      .timeout = kNoteTimeout,
                                      .stop = stop,
                                      .headers = {{"X-Tidewell-Device-Id", "desktop:" + desktop_device_id()}}});
    // The status alone says that the write was made, even if the body then broke off.
    if (!answer && answer.error().response && answer.error().response->is_success()) return {};
    // Only failure matters here; the content of a good answer is dropped.
    TW_CHECK(body_of(answer));
    return {};
}

}  // namespace tw::workspace_sync
