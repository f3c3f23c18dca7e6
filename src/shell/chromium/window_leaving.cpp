// What leaves the window: the browser's side of the rules in `shell/leaving.h`.

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "shell/chromium/browser_window.h"
#include "shell/load_failed.h"

namespace tw::shell::chromium {
namespace {

/// What the gesture script says over the window's binding, from any frame.
constexpr std::string_view kGestureMessage = "gesture";

/// More than a burst of a page's navigations would leave waiting.
constexpr std::size_t kMostAskedByPage = 64;

/// The `Location` of a response that redirects, as the browser gives its headers.
std::optional<std::string> redirect_location(const json::Value& paused) {
    const auto status = paused.value("responseStatusCode", 0);
    if (status < 300 || status > 399) return std::nullopt;
    const auto headers = paused.value("responseHeaders", json::Value::array());
    if (!headers.is_array()) return std::nullopt;
    for (const auto& header : headers) {
        if (header.is_object() && ascii_lower(header.value("name", "")) == "location") {
            return header.value("value", "");
        }
    }
    return std::nullopt;
}

}  // namespace

json::Value frames_to_attach() {
    return {{"autoAttach", true},
            {"waitForDebuggerOnStart", true},
            {"flatten", true},
            {"filter", json::Value::array({{{"type", "iframe"}}})}};
}

std::string gesture_reporter() {
    return gesture_script(fmt::format("{}('{}');", kWindowBinding, kGestureMessage));
}

bool tells_of_gesture(const json::Value& called, const PageContexts& contexts) {
    return called.value("name", "") == kWindowBinding && called.value("payload", "") == kGestureMessage &&
           contexts.in_relay_world(called.value("executionContextId", std::int64_t{0}));
}

void BrowserWindow::on_attached(const json::Value& params) {
    const auto frame = params.value("sessionId", "");
    if (frame.empty()) return;
    if (json::text_at(params, {"targetInfo", "type"}) == "iframe") {
        frames_.try_emplace(frame, std::string(kRelayWorld));
        // Without it, no script is added to its documents, and no window that it opens is told of.
        connection_->send("Page.enable", {}, frame);
        connection_->send(
            "Runtime.addBinding", {{"name", kWindowBinding}, {"executionContextName", kRelayWorld}}, frame);
        connection_->send("Page.addScriptToEvaluateOnNewDocument",
                          {{"source", gesture_reporter()}, {"worldName", kRelayWorld}, {"runImmediately", true}},
                          frame);
        connection_->send("Runtime.enable", {}, frame);
        // Its own frames of other sites.
        connection_->send("Target.setAutoAttach", frames_to_attach(), frame);
    }
    connection_->send("Runtime.runIfWaitingForDebugger", {}, frame);
}

void BrowserWindow::on_frame_event(const Event& event) {
    const auto& params = event.params;
    auto& contexts = frames_.at(event.session);
    if (event.method == "Target.attachedToTarget") return on_attached(params);
    if (event.method == "Target.detachedFromTarget") {
        frames_.erase(params.value("sessionId", ""));
        return;
    }
    if (event.method == "Runtime.executionContextCreated")
        return contexts.created(params.value("context", json::Value()));
    if (event.method == "Runtime.executionContextDestroyed")
        return contexts.destroyed(params.value("executionContextId", std::int64_t{0}));
    if (event.method == "Runtime.executionContextsCleared") return contexts.cleared();
    if (event.method == "Page.windowOpen") return on_window_open(params);
    if (event.method == "Runtime.bindingCalled" && tells_of_gesture(params, contexts)) leaving_.gestured();
}

void BrowserWindow::on_window_open(const json::Value& params) {
    leaving_.open_new_window(params.value("url", ""), params.value("userGesture", false));
}

void BrowserWindow::close_new_window(const std::string& target) {
    // Its address went to `open_new_window` already, through `Page.windowOpen`.
    connection_->send("Target.closeTarget", {{"targetId", target}});
}

void BrowserWindow::on_requested_navigation(const json::Value& params) {
    if (params.value("frameId", "") != target_) return;
    if (asked_by_page_.size() == kMostAskedByPage) asked_by_page_.erase(asked_by_page_.begin());
    asked_by_page_.push_back(without_fragment(params.value("url", "")));
}

bool BrowserWindow::take_asked_by_page(std::initializer_list<std::string> urls) {
    if (asked_by_page_.empty()) return false;
    const auto named = std::ranges::find_if(
        asked_by_page_, [&](const std::string& asked) { return std::ranges::find(urls, asked) != urls.end(); });
    asked_by_page_.erase(asked_by_page_.begin(), named == asked_by_page_.end() ? named : std::next(named));
    return true;
}

Verdict BrowserWindow::follows_document(const json::Value& paused, const std::string& id, const std::string& url) {
    // Only what the page itself asks for, not Tidewell's own navigations, is asked about; and every redirect, from
    // the address that redirected.
    const auto redirected_from = paused.value("redirectedRequestId", "");
    Navigation navigation{.from = current_url().value_or(""), .to = url};
    if (!redirected_from.empty()) {
        navigation.asked_by_page = true;
        if (redirected_from == last_document_.id) navigation.from = last_document_.url;
    } else {
        // A navigation that the page asked for and that never reached the network was answered by a service worker,
        // whose redirect this is, unnamed.
        navigation.asked_by_page = take_asked_by_page({without_fragment(url)});
    }
    last_document_ = {id, url};
    document_asked_ = navigation.asked_by_page;
    return leaving_.follows(navigation);
}

std::optional<Redirect> BrowserWindow::follows_redirect(const json::Value& paused, const std::string& url) {
    if (paused.value("resourceType", "") != "Document") return std::nullopt;
    auto location = redirect_location(paused);
    // A relative address keeps the scheme of the web; the request for any other is asked about.
    if (!location || leaving_.may_show(*location) || location->find(':') == std::string::npos) return std::nullopt;
    const auto verdict = leaving_.follows({.from = url, .to = *location, .asked_by_page = true});
    if (verdict == Verdict::follow) return std::nullopt;
    return Redirect{.verdict = verdict, .location = std::move(*location)};
}

void BrowserWindow::check_committed(const std::string& from, const json::Value& frame) {
    // The browser's error page for an address that its preferences refuse, whoever asked for it: one of a scheme that
    // is not the web's, which no request of a document is made for. One for an address of the web is held to the rules
    // as any other document is.
    auto refused = frame.value("unreachableUrl", "");
    if (leaving_.may_show(refused)) refused.clear();
    const auto url = frame.value("url", "");
    const bool asked = std::exchange(document_asked_, false) ||
                       take_asked_by_page({url, without_fragment(frame.value("unreachableUrl", ""))});
    if (!asked && refused.empty()) return;
    const auto to = refused.empty() ? url : refused;
    const auto verdict = leaving_.follows({.from = from, .to = to, .asked_by_page = true});
    const auto back = from.starts_with("http:") || from.starts_with("https:") ? from : options_.start_url;
    if (verdict == Verdict::stay) {
        set_url(back);
        page("Page.navigate", {{"url", back}});
    }
    if (verdict == Verdict::fail) show_failure(back, frame.value("unreachableUrl", url), kNotOfTheWeb);
}

}  // namespace tw::shell::chromium
