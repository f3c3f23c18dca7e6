/*
 * Turns what the browser reports over the DevTools connection into the window's behaviour, and the
 * window's methods into DevTools commands. `on_event` sorts events by session and hands them to
 * the context tracking, the request interception or the call handling. A page's call goes through
 * `on_call` to the handler in `options_`, and its reply comes back through `answer` to the same
 * context. A failure page is a navigation to an address whose request `on_request` answers itself,
 * with `failure_` carrying the details between the two. `navigate`, `emit` and `write_clipboard`
 * post their work to `loop_`, while `url_` is guarded by a mutex.
 */
#include "shell/chromium/window.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "shell/chromium/asset_requests.h"
#include "shell/chromium/browser_window.h"
#include "shell/embedded.h"
#include "shell/load_failed.h"

namespace tw::shell::chromium {
namespace {

using json::Value;

/// Without the focus the browser refuses the asynchronous clipboard; a copy from a selection then does instead.
constexpr std::string_view kWriteClipboard = R"(async function(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement("textarea");
    area.value = text;
    document.documentElement.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
})";

/// The reasons that the browser gives for a failed load, in words. Any other is shown as it stands.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kFailureReasons{{
    {"Failed", "The connection failed."},
    {"TimedOut", "The connection timed out."},
    {"ConnectionClosed", "The connection was closed."},
    {"ConnectionReset", "The connection was reset."},
    {"ConnectionRefused", "Could not connect: Connection refused."},
    {"ConnectionFailed", "Could not connect."},
    {"NameNotResolved", "The host name was not found."},
    {"InternetDisconnected", "There is no network connection."},
    {"AddressUnreachable", "The address cannot be reached."},
}};

// For an unknown reason the result is the argument's own view, so the text behind it must outlive
// the result.
std::string_view in_words(std::string_view reason) {
    const auto known =
        std::ranges::find(kFailureReasons, reason, &std::pair<std::string_view, std::string_view>::first);
    return known == kFailureReasons.end() ? reason : known->second;
}

/// The address at which a browser looks for a page's icon, when the page names none: the window keeps Tidewell's, as
/// on WebKitGTK, and no page gets a failed request in its console for it.
bool is_icon_address(std::string_view url) {
    // The search for the path starts after the three characters of "://", so that their slashes
    // are not taken for it. Without "://" the `npos` is carried on and the answer is false.
    const auto authority = url.find("://");
    const auto path = authority == std::string_view::npos ? authority : url.find('/', authority + 3);
    // A path of `/favicon.ico?v=2` is cut to `/favicon.ico` and matches. With neither query nor
    // fragment the length is huge, and `substr` stops at the end of the string.
    return path != std::string_view::npos && url.substr(path, url.find_first_of("?#") - path) == "/favicon.ico";
}

// The text travels as a JSON value instead of being pasted into the function's source, so quotes
// and backslashes in it need no escaping.
Value text_argument(std::string_view text) {
    return {{"value", utf8::lossy(text)}};
}

}  // namespace

// `page#top` gives `page`. Without a `#`, `find` gives `npos` and the whole address is returned.
std::string without_fragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

void BrowserWindow::quit() {
    quitting_ = true;
    loop_.quit();
}

// Returns a copy made under the lock, since `set_url` may replace the string as soon as the lock
// is released. None until a first address is set.
std::optional<std::string> BrowserWindow::current_url() const {
    const std::scoped_lock lock(url_mutex_);
    return url_;
}

void BrowserWindow::navigate(const std::string& url) {
    loop_.post([this, url] {
        set_url(url);
        // `take_asked_by_page` says yes whenever this list holds anything, so a leftover entry
        // would make the window's own navigation count as one that the page asked for.
        asked_by_page_.clear();
        page("Page.navigate", {{"url", url}});
    });
}

void BrowserWindow::emit(const std::string& event,
                         const std::string& payload_json,
                         const std::vector<std::string>& origins) {
    // The arguments are captured by copy, because the caller's strings may be gone when the task
    // runs.
    loop_.post([=, this] {
        // The relay compares its document's origin again, so a navigation cannot slip in between.
        const auto relay = contexts_.current();
        // An event for which there is no relay, or whose relay has an origin not in the list, is
        // dropped and not kept for a later document.
        if (!relay || std::ranges::find(origins, relay->origin) == origins.end()) return;
        call_relay(
            *relay,
            "function(origins, event, payload) { globalThis.deliverEvent?.(origins, event, payload); }",
            Value::array({text_argument(join(origins, " ")), text_argument(event), text_argument(payload_json)}));
    });
}

void BrowserWindow::write_clipboard(const std::string& text) {
    loop_.post([this, text] {
        const auto relay = contexts_.current();
        if (!relay) return;
        // As a click would: the browser lets a page write to the clipboard only while the user acts on it.
        call_relay(*relay,
                   kWriteClipboard,
                   Value::array({text_argument(text)}),
                   /*user_gesture=*/true);
    });
}

// Commands sent here go to the page's own session; those about windows and targets are sent on
// `connection_` without one.
void BrowserWindow::page(std::string_view method, Value params, std::function<void(Answer)> on_answer) {
    connection_->send(method, std::move(params), session_, std::move(on_answer));
}

void BrowserWindow::call_relay(const RelayContext& relay,
                               std::string_view function,
                               Value arguments,
                               bool user_gesture) {
    // By its unique id, since a page process that replaced the relay's may reuse the plain one.
    page("Runtime.callFunctionOn",
         {{"functionDeclaration", function},
          {"uniqueContextId", relay.unique_id},
          {"arguments", std::move(arguments)},
          {"userGesture", user_gesture},
          {"awaitPromise", false}});
}

// The returned function does nothing but post the answer to the loop, so `then` runs there
// whichever thread delivers the answer, and may touch the window's state.
std::function<void(Answer)> BrowserWindow::on_this_thread(std::function<void(const Answer&)> then) const {
    return [sender = loop_.sender(), then = std::move(then)](Answer answer) {
        sender.post([then, answer = std::move(answer)] { then(answer); });
    };
}

void BrowserWindow::set_url(const std::string& url) {
    const std::scoped_lock lock(url_mutex_);
    url_ = url;
}

void BrowserWindow::on_event(const Event& event) {
    const auto& params = event.params;
    if (event.session.empty()) return on_browser_event(event);
    // Frames with a session of their own have their own contexts, so their events must not reach
    // `contexts_`, where the same id could mean another context.
    if (frames_.contains(event.session)) return on_frame_event(event);
    // What remains must be the page's; an event of any other session, such as a frame already
    // erased from `frames_`, is ignored.
    if (event.session != session_) return;
    if (event.method == "Target.attachedToTarget") return on_attached(params);
    if (event.method == "Target.detachedFromTarget") {
        frames_.erase(params.value("sessionId", ""));
        return;
    }
    if (event.method == "Fetch.requestPaused") return on_request(params);
    if (event.method == "Runtime.bindingCalled") return on_call(params);
    if (event.method == "Runtime.executionContextCreated") return contexts_.created(params.value("context", Value()));
    if (event.method == "Runtime.executionContextDestroyed")
        return contexts_.destroyed(params.value("executionContextId", std::int64_t{0}));
    if (event.method == "Runtime.executionContextsCleared") return contexts_.cleared();
    if (event.method == "Page.frameNavigated") return on_frame_navigated(params.value("frame", Value()));
    // The page's target id is also the id of its main frame, here and in the checks below, so a
    // subframe's change of address does not touch `url_`.
    if (event.method == "Page.navigatedWithinDocument" && params.value("frameId", "") == target_) {
        set_url(params.value("url", ""));
        // The page asked for it, and it needed no request.
        asked_by_page_.clear();
        return;
    }
    if (event.method == "Page.loadEventFired") {
        // `on_frame_navigated` has already reported the address when the document was committed,
        // so this callback can run twice for one document.
        if (const auto url = current_url()) options_.on_page_load(*url);
        return;
    }
    if (event.method == "Page.windowOpen") return on_window_open(params);
    if (event.method == "Page.frameRequestedNavigation") return on_requested_navigation(params);
    if (event.method == "Inspector.targetCrashed") on_page_ended();
}

void BrowserWindow::on_browser_event(const Event& event) {
    const auto info = event.params.value("targetInfo", Value());
    // Some events carry a whole `targetInfo`, others just the id. `info` is null in the latter
    // case, and `value` may be called on an object only, hence the check.
    const auto target = info.is_object() ? info.value("targetId", "") : event.params.value("targetId", "");
    if (event.method == "Target.targetCrashed" && target == target_) return on_page_ended();
    // A page target other than the window's own is a new window, which is closed at once.
    if (event.method == "Target.targetCreated" && info.value("type", "") == "page" && target != target_) {
        return close_new_window(target);
    }
    // The user has closed the window.
    const bool window_gone =
        (event.method == "Target.targetDestroyed" && target == target_) ||
        (event.method == "Target.detachedFromTarget" && event.params.value("sessionId", "") == session_);
    if (window_gone) quit();
}

// `failure_.under` stays set from `show_failure` until `on_request` has served the failure page.
// The second report of one crash is thus ignored, while a crash after that page was served counts
// as a new one.
void BrowserWindow::on_page_ended() {
    // The page's session and the browser both tell.
    if (!failure_.under.empty()) return;
    options_.on_warning("[tidewell] the process that draws the page has ended unexpectedly");
    auto url = without_fragment(current_url().value_or(""));
    // Only those are intercepted, and so can be answered with the failure page.
    if (!url.starts_with("https:") && !url.starts_with("http:")) url = options_.start_url;
    show_failure(url, url, kPageProcessEnded);
}

// `under` is the address navigated to, which must be one that is intercepted; `shown` is the one
// that the failure page names. They differ when the failed address is not of the web.
void BrowserWindow::show_failure(std::string under, std::string shown, std::string_view reason) {
    failure_ = {.under = std::move(under), .shown = std::move(shown), .reason = reason};
    asked_by_page_.clear();
    // Read from `failure_`, since the parameter has been moved from.
    page("Page.navigate", {{"url", failure_.under}});
}

void BrowserWindow::on_frame_navigated(const Value& frame) {
    if (!frame.is_object() || frame.value("id", "") != target_) return;
    // Must be read before `set_url` below: `check_committed` judges the step from the previous
    // document to this one.
    const auto from = without_fragment(current_url().value_or(""));
    follow_color_scheme_again();
    // The browser reports the fragment apart from the address; a missing one adds nothing.
    set_url(frame.value("url", "") + frame.value("urlFragment", ""));
    if (const auto url = current_url()) options_.on_page_load(*url);
    check_committed(from, frame);
}

void BrowserWindow::on_request(const Value& paused) {
    const auto id = paused.value("requestId", "");
    const auto url = json::text_at(paused, {"request", "url"}).value_or("");
    const bool in_main_frame = paused.value("frameId", "") == target_;
    const bool is_document = paused.value("resourceType", "") == "Document";

    // One of these fields is present when a request is paused for the second time, with its
    // response or its failure; without them it has not been sent yet.
    if (paused.contains("responseErrorReason") || paused.contains("responseStatusCode")) {
        // Gives a value just for a redirect that must not be followed. One that may be followed
        // gives none, has no error reason, and so is continued below.
        if (const auto redirect = in_main_frame ? follows_redirect(paused, url) : std::nullopt) {
            if (redirect->verdict == Verdict::stay)
                return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
            auto answer = answer_with_page(load_failed_page(redirect->location, kNotOfTheWeb, options_.start_url));
            answer["requestId"] = id;
            return page("Fetch.fulfillRequest", std::move(answer));
        }
        const auto reason = paused.value("responseErrorReason", "");
        // Given way to another load, or become a download, as on WebKitGTK.
        if (!in_main_frame || reason.empty() || reason == "Aborted")
            return page("Fetch.continueRequest", {{"requestId", id}});
        auto answer = answer_with_page(load_failed_page(url, in_words(reason), options_.start_url));
        answer["requestId"] = id;
        return page("Fetch.fulfillRequest", std::move(answer));
    }
    // Must come before `follows_document`, so that the load of the failure page is not itself
    // judged by the rules on leaving.
    if (is_document && in_main_frame && !failure_.under.empty() && url == failure_.under) {
        // Taking the failure out means that it is served once: a reload of the same address goes
        // to the network again.
        const auto failure = std::exchange(failure_, {});
        // A flag left from an earlier document would make `check_committed` judge the failure
        // page.
        document_asked_ = false;
        auto answer = answer_with_page(load_failed_page(failure.shown, failure.reason, options_.start_url));
        answer["requestId"] = id;
        return page("Fetch.fulfillRequest", std::move(answer));
    }
    // `follows_document` also records the request for later checks, so it is called last in this
    // condition, for documents of the main frame alone.
    if (is_document && in_main_frame && follows_document(paused, id, url) != Verdict::follow) {
        return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
    }
    // The slash keeps out a longer host name that merely begins with the origin's text.
    const bool of_web_ui = url.starts_with(fmt::format("{}/", kWebUiOrigin));
    // On other sites just the type "Other" is answered with the window's icon; an image element
    // that names the same path still gets the site's own.
    if (is_icon_address(url) && (of_web_ui || paused.value("resourceType", "") == "Other")) {
        auto answer = answer_with(icon_.content_type, icon_.bytes);
        answer["requestId"] = id;
        return page("Fetch.fulfillRequest", std::move(answer));
    }
    if (!of_web_ui) return page("Fetch.continueRequest", {{"requestId", id}});
    // Any page can send a request here, so this must never have a side effect.
    auto answer = answer_asset_request(embedded::assets(), url, options_.content_security_policy);
    if (!answer) return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "FileNotFound"}});
    (*answer)["requestId"] = id;
    page("Fetch.fulfillRequest", std::move(*answer));
}

void BrowserWindow::on_call(const Value& called) {
    const auto context = called.value("executionContextId", std::int64_t{0});
    // Comes before the check for a caller, because a gesture counts from the relay's world in any
    // frame, while calls are taken from the main frame alone.
    if (tells_of_gesture(called, contexts_)) return leaving_.gestured();
    const auto relay = contexts_.caller(context);
    if (!relay) return;
    if (called.value("name", "") == kWindowBinding) return on_window_message(*relay, called.value("payload", ""));
    if (called.value("name", "") != kBinding) return;
    const auto message = called.value("payload", "");
    std::string_view rest = message;
    // The message is a number, a command and a payload, each of the first two ended by a line
    // break: "7\nopen\n{}" gives "7", "open" and "{}". The payload may hold line breaks of its
    // own.
    const auto number = take_line(rest);
    PageCall call;
    call.origin = relay->origin;
    call.command = take_line(rest);
    call.payload = rest;
    // Holds copies of the relay and the number, as the reply may come long after this method has
    // returned, and posts it so that `answer` runs on the loop.
    call.answer = [this, sender = loop_.sender(), relay = *relay, number](Reply reply) {
        sender.post([this, relay, number, reply = std::move(reply)] { answer(relay, number, reply); });
    };
    options_.on_call(std::move(call));
}

// A resize counts from any document in the main frame, a drop from the web UI alone.
void BrowserWindow::on_window_message(const RelayContext& relay, std::string_view message) {
    const auto kind = take_line(message);
    if (kind == "resize") return hold_least_size(message);
    if (kind == "drop" && relay.origin == kWebUiOrigin) {
        // The count comes from a message, so it is capped before `take_drop` makes a slot and a
        // request for each file. An unreadable one counts as zero.
        const auto count = std::min(parse_integer<std::size_t>(message).value_or(0), kMostDroppedFiles);
        return take_drop(relay, count);
    }
}

// Sends "ok" or "error" on the first line and the JSON after it. The call goes to the context that
// asked, so a document that has since replaced it does not get the reply.
void BrowserWindow::answer(const RelayContext& relay, const std::string& number, const Reply& reply) {
    const auto text = fmt::format("{}\n{}", reply.ok ? "ok" : "error", reply.json);
    call_relay(relay,
               "function(number, answer) { globalThis.deliverReply?.(number, answer); }",
               Value::array({text_argument(number), text_argument(text)}));
}

}  // namespace tw::shell::chromium
