#include "shell/chromium/window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/chromium/asset_requests.h"
#include "shell/chromium/browser_command.h"
#include "shell/chromium/connection.h"
#include "shell/chromium/event_loop.h"
#include "shell/chromium/page_contexts.h"
#include "shell/chromium/window_frame.h"
#include "shell/chromium/window_icon.h"
#include "shell/embedded.h"
#include "shell/leaving.h"
#include "shell/load_failed.h"

namespace tw::shell::chromium {
namespace {

using json::Value;

/// The script world of the relay, where alone the binding exists.
constexpr std::string_view kRelayWorld = "tidewell-relay";
constexpr std::string_view kBinding = "tidewell";
/// The window's own binding in that world, which the page's calls never reach.
constexpr std::string_view kWindowBinding = "tidewellWindow";

/// More files than this in one drop are not looked up.
constexpr std::size_t kMostDroppedFiles = 1000;

/// How long a browser may take to open its window.
constexpr Duration kStartLimit = std::chrono::seconds(20);

/// How long a browser that has been asked to close may take before it is ended.
constexpr Duration kCloseGrace = std::chrono::seconds(2);

/// What to install, on the system at hand.
constexpr std::string_view no_browser_text(platform::System system = platform::kSystem) {
    return system == platform::System::Windows
               ? "no browser found: Tidewell's window needs Microsoft Edge (https://www.microsoft.com/edge) or Google "
                 "Chrome; TIDEWELL_BROWSER may name its program"
               : "no browser found: Tidewell's window needs Chromium (on Debian and Ubuntu: apt install chromium), "
                 "Google Chrome or Microsoft Edge; TIDEWELL_BROWSER may name its program";
}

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

std::string_view in_words(std::string_view reason) {
    const auto known =
        std::ranges::find(kFailureReasons, reason, &std::pair<std::string_view, std::string_view>::first);
    return known == kFailureReasons.end() ? reason : known->second;
}

/// The browser injects a script into every frame; these run in the top one only.
std::string top_frame_only(std::string_view script) {
    return fmt::format("if (self === top) {{\n{}\n}}", script);
}

std::string without_fragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

/// The address at which a browser looks for a page's icon, when the page names none: the window keeps Tidewell's, as
/// on WebKitGTK, and no page gets a failed request in its console for it.
bool is_icon_address(std::string_view url) {
    const auto authority = url.find("://");
    const auto path = authority == std::string_view::npos ? authority : url.find('/', authority + 3);
    return path != std::string_view::npos && url.substr(path, url.find_first_of("?#") - path) == "/favicon.ico";
}

Value text_argument(std::string_view text) {
    return {{"value", utf8::lossy(text)}};
}

class BrowserWindow final : public Window {
public:
    explicit BrowserWindow(WindowOptions options) : options_(std::move(options)) {}

    // The connection goes first, since its thread may be answering into this object until it has.
    ~BrowserWindow() override { connection_.reset(); }
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    Result<void> open(const Path& program) {
        program_ = program;
        if (auto icon = first_icon(options_.icon_candidates)) {
            icon_ = std::move(*icon);
        } else {
            options_.on_warning(kNoIconWarning);
        }
        TW_CHECK(context(platform::create_folders(profile_folder(options_), platform::Access::OwnerOnly),
                         "the browser's profile folder"));
        scheme_watch_ = platform::ColorSchemeWatch::start([this, sender = loop_.sender()](bool dark) {
            prefers_dark_ = dark ? 1 : 0;
            sender.post([this, dark] {
                if (!session_.empty()) follow_color_scheme(dark);
            });
        });
        auto started = start();
        // As after an update, when the browser may hand over to its new version and end; or it crashed.
        if (!started && ended_code_) {
            options_.on_warning(fmt::format(
                "[tidewell] the browser ended before it opened its window (exit code {}); starting it once more",
                *ended_code_));
            started = start();
        }
        if (started) return {};
        return fail("{}", why_not_started(started.error()));
    }

    Result<void> run() override {
        Result<void> outcome;
        while (true) {
            if (!browser_ended_) loop_.run();
            if (!browser_ended_ || quitting_) break;
            // Nobody asked for this end: a crash, or the browser's process killed.
            const auto ended = fmt::format("the browser has ended unexpectedly (exit code {})", exit_code_text());
            if (std::exchange(reopened_, true)) {
                outcome = fail("{}, for the second time", ended);
                break;
            }
            options_.on_warning(fmt::format("[tidewell] {}; the window opens again", ended));
            if (auto again = start(); !again) {
                outcome = fail("{}, and could not be started again: {}", ended, why_not_started(again.error()));
                break;
            }
        }
        // The exit steps come next, and nobody should watch a frozen window meanwhile.
        connection_->close(kCloseGrace);
        return outcome;
    }

    void quit() override {
        quitting_ = true;
        loop_.quit();
    }

    [[nodiscard]] std::optional<std::string> current_url() const override {
        const std::scoped_lock lock(url_mutex_);
        return url_;
    }

    void navigate(const std::string& url) override {
        loop_.post([this, url] {
            set_url(url);
            page("Page.navigate", {{"url", url}});
        });
    }

    void present() override {
        loop_.post([this] {
            const auto restore = [this](const Answer& window) {
                if (!window) return;
                const Value bounds{{"windowState", "normal"}};
                connection_->send("Browser.setWindowBounds",
                                  {{"windowId", window->value("windowId", 0)}, {"bounds", bounds}});
                connection_->send("Target.activateTarget", {{"targetId", target_}});
            };
            connection_->send("Browser.getWindowForTarget", {{"targetId", target_}}, {}, on_this_thread(restore));
        });
    }

    void emit(const std::string& event,
              const std::string& payload_json,
              const std::vector<std::string>& origins) override {
        loop_.post([=, this] {
            // The relay compares its document's origin again, so a navigation cannot slip in between.
            const auto relay = contexts_.current();
            if (!relay || std::ranges::find(origins, relay->origin) == origins.end()) return;
            call_relay(
                *relay,
                "function(origins, event, payload) { globalThis.deliverEvent?.(origins, event, payload); }",
                Value::array({text_argument(join(origins, " ")), text_argument(event), text_argument(payload_json)}));
        });
    }

    void write_clipboard(const std::string& text) override {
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

private:
    /// Starts the browser, in place of one that has ended, and sets its window up.
    Result<void> start() {
        // Ends whatever is left of the last one, whose events, still to be dealt with, are dropped.
        connection_.reset();
        const auto generation = ++generation_;
        browser_ended_ = false;
        ended_code_.reset();
        contexts_.cleared();
        asked_by_page_.clear();
        failed_page_url_.clear();
        last_document_ = {};
        TW_TRY(auto browser,
               platform::BrowserProcess::start(browser_command(program_, options_, platform::runs_as_root())));
        const auto sender = loop_.sender();
        struct FirstPage {
            std::promise<Answer> attached;  ///< The browser's attachment to its window, or why there is none.
            bool found = false;             ///< Whether `attached` has a value.
        };
        const auto first = std::make_shared<FirstPage>();
        auto first_page = first->attached.get_future();
        const auto current = [this, generation] { return generation == generation_; };
        connection_ = std::make_unique<Connection>(
            std::move(browser),
            [this, sender, first, current](Event event) {
                if (!first->found && event.method == "Target.attachedToTarget" &&
                    json::text_at(event.params, {"targetInfo", "type"}) == "page") {
                    first->found = true;
                    first->attached.set_value(event.params);
                }
                sender.post([this, current, event = std::move(event)] {
                    if (current()) on_event(event);
                });
            },
            [this, sender, first, current] {
                if (!std::exchange(first->found, true)) first->attached.set_value(fail("the browser has ended"));
                sender.post([this, current] {
                    if (current()) on_browser_end();
                });
            });
        // The browser attaches to its window as soon as it reads this, which saves asking for the window and then
        // attaching to it while the browser is busiest.
        connection_->send("Target.setAutoAttach",
                          {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}});
        auto set_up = context(set_up_page(first_page), "the browser's window");
        // One that has not answered at all may well be running still.
        if (!set_up) {
            ended_code_ = connection_->exit_code(no_window_ ? Duration::zero() : kCloseGrace);
            return set_up;
        }
        platform::claim_browser_windows(connection_->browser_id());
        return {};
    }

    /// What the user can do about a browser that did not come up, with its program and version, which tell which
    /// browser it was and whether it has just been updated.
    [[nodiscard]] std::string why_not_started(const Error& error) const {
        const auto version = platform::browser_version(program_).value_or("of unknown version");
        const auto browser = fmt::format("{} {}", to_text(program_), version);
        if (ended_code_) {
            return fmt::format(
                "the browser ({}) ended before it opened its window, with exit code {}. It may have been updating "
                "itself: start Tidewell again. If it keeps ending, a policy of your organisation may keep it from "
                "starting, or it may need to be installed again",
                browser,
                *ended_code_);
        }
        if (no_window_) {
            return fmt::format(
                "the browser ({}) did not answer Tidewell within {} s. Most likely a policy of your organisation "
                "forbids remote debugging (RemoteDebuggingAllowed), which Tidewell needs to draw its window: ask your "
                "administrator to allow it, or name another browser in TIDEWELL_BROWSER",
                browser,
                std::chrono::duration_cast<std::chrono::seconds>(kStartLimit).count());
        }
        return fmt::format("{} (the browser: {})", error, browser);
    }

    [[nodiscard]] std::string exit_code_text() const {
        const auto code = connection_->exit_code(kCloseGrace);
        return code ? std::to_string(*code) : "unknown";
    }

    Result<void> set_up_page(std::future<Answer>& first_page) {
        no_window_ = first_page.wait_for(kStartLimit) != std::future_status::ready;
        if (no_window_) return fail("it opened no window");
        TW_TRY(const auto attached, first_page.get());
        target_ = json::text_at(attached, {"targetInfo", "targetId"}).value_or("");
        session_ = attached.value("sessionId", "");
        contexts_.set_main_frame(target_);

        // The browser deals with the commands of one session in order, and carries their state over to the process of
        // each new document, so the web UI's first address can follow them at once: waiting for their answers would
        // only add to every start. They are waited for after it, and a failure ends the start; meanwhile this thread
        // serves the first document, which the browser waits for before it answers some of them.
        struct Waiting {
            std::size_t answers = 0;
            Result<void> outcome;
        };
        const auto waiting = std::make_shared<Waiting>();
        const auto step = [&](std::string_view method, Value params, const std::string& session = {}) {
            ++waiting->answers;
            connection_->send(method, std::move(params), session, on_this_thread([waiting](const Answer& answer) {
                                  --waiting->answers;
                                  if (!answer && waiting->outcome) waiting->outcome = tl::unexpected(answer.error());
                              }));
        };
        step("Target.setDiscoverTargets", {{"discover", true}});
        step("Page.enable", {}, session_);
        step("Inspector.enable", {}, session_);
        for (const auto binding : {kBinding, kWindowBinding}) {
            step("Runtime.addBinding", {{"name", binding}, {"executionContextName", kRelayWorld}}, session_);
        }
        step("Page.addScriptToEvaluateOnNewDocument",
             {{"source", top_frame_only(window_script(options_.min_width, options_.min_height, kWebUiOrigin))},
              {"worldName", kRelayWorld}},
             session_);
        if (const auto dark = prefers_dark_.load(); dark >= 0) follow_color_scheme(dark == 1);
        step("Page.addScriptToEvaluateOnNewDocument",
             {{"source", top_frame_only(embedded::relay_script())}, {"worldName", kRelayWorld}},
             session_);
        for (const char* script : {embedded::api_script(), embedded::host_bridge_script()}) {
            step("Page.addScriptToEvaluateOnNewDocument", {{"source", top_frame_only(script)}}, session_);
        }
        step("Fetch.enable", {{"patterns", interception_patterns()}}, session_);
        step("Runtime.enable", {}, session_);
        // The browser does not say which page a download comes from before it has written it.
        step("Browser.setDownloadBehavior", {{"behavior", "deny"}});
        // Waited for too, so that no worker answers a page of the run; but a window without this is better than none.
        for (const auto& origin : options_.clear_service_workers_of) {
            ++waiting->answers;
            page("Storage.clearDataForOrigin",
                 {{"origin", origin}, {"storageTypes", "service_workers"}},
                 on_this_thread([this, waiting, origin](const Answer& answer) {
                     --waiting->answers;
                     if (!answer) {
                         options_.on_warning(fmt::format(
                             "[tidewell] the service workers of {} were not removed: {}", origin, answer.error()));
                     }
                 }));
        }
        // A browser that cannot do these keeps its defaults.
        connection_->send("Browser.grantPermissions",
                          {{"origin", kWebUiOrigin}, {"permissions", Value::array({"clipboardSanitizedWrite"})}});
        connection_->send(
            "Browser.getWindowForTarget", {{"targetId", target_}}, {}, on_this_thread([this](const Answer& window) {
                size_contents(window);
                centre();
            }));

        set_url(options_.start_url);
        page("Page.navigate", {{"url", options_.start_url}});
        if (!loop_.run_until([&] { return waiting->answers == 0; }, kStartLimit)) {
            return fail("the browser did not answer");
        }
        return waiting->outcome;
    }

    /// Deals with an answer on this thread; the connection gives it on its own.
    std::function<void(Answer)> on_this_thread(std::function<void(const Answer&)> then) const {
        return [sender = loop_.sender(), then = std::move(then)](Answer answer) {
            sender.post([then, answer = std::move(answer)] { then(answer); });
        };
    }

    /// The page gets the window's size, as on WebKitGTK, whatever the frame and the browser's bars take. A browser
    /// that cannot keeps the size of its whole window.
    void size_contents(const Answer& window) {
        if (!window) return;
        connection_->send(
            "Browser.setContentsSize",
            {{"windowId", window->value("windowId", 0)}, {"width", options_.width}, {"height", options_.height}});
    }

    /// In the middle of the screen's work area, as WebKitGTK opens its window, once the browser has given it its size.
    /// Where the system does not tell the work area, the browser's record of its screen does.
    void centre() {
        const auto place = [this](platform::ScreenArea area) {
            with_window([this, area](std::int64_t id, const Value& bounds) {
                connection_->send("Browser.setWindowBounds", {{"windowId", id}, {"bounds", centred(area, bounds)}});
            });
        };
        if (const auto area = platform::work_area()) return place(*area);
        page("Runtime.evaluate",
             {{"expression", kScreenAreaExpression}, {"returnByValue", true}},
             on_this_thread([place](const Answer& answer) {
                 const auto* shown = answer ? json::find(*answer, {"result", "value"}) : nullptr;
                 if (const auto area = shown != nullptr ? screen_area(*shown) : std::nullopt) place(*area);
             }));
    }

    /// `then` gets the window's id and bounds, when it is in its normal state.
    void with_window(std::function<void(std::int64_t id, const Value& bounds)> then) {
        connection_->send("Browser.getWindowForTarget",
                          {{"targetId", target_}},
                          {},
                          on_this_thread([then = std::move(then)](const Answer& window) {
                              if (!window) return;
                              const auto bounds = window->value("bounds", Value::object());
                              if (bounds.value("windowState", "normal") != "normal") return;
                              then(window->value("windowId", std::int64_t{0}), bounds);
                          }));
    }

    /// The page keeps its least size, as GTK keeps it for WebKitGTK, whatever the user or a page does to the window.
    /// `frame` is what the window takes beyond the page, across and down.
    void hold_least_size(std::string_view frame) {
        with_window([this, frame = std::string(frame)](std::int64_t id, const Value& bounds) {
            if (auto held = holding_least_size(bounds, frame, options_.min_width, options_.min_height)) {
                connection_->send("Browser.setWindowBounds", {{"windowId", id}, {"bounds", std::move(*held)}});
            }
        });
    }

    /// The pages' `prefers-color-scheme`, as the desktop's choice sets it.
    void follow_color_scheme(bool dark) {
        const Value feature{{"name", "prefers-color-scheme"}, {"value", dark ? "dark" : "light"}};
        page("Emulation.setEmulatedMedia", {{"features", Value::array({feature})}});
    }

    static Value interception_patterns() {
        return Value::array({
            {{"urlPattern", fmt::format("{}/*", kWebUiOrigin)}, {"requestStage", "Request"}},
            // To ask the outside-link rule first, and to replace the browser's page for one that failed to load.
            {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}},
            {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}},
            // The browser's own request for a page's icon.
            {{"urlPattern", "*/favicon.ico"}, {"resourceType", "Other"}, {"requestStage", "Request"}},
        });
    }

    void page(std::string_view method, Value params, std::function<void(Answer)> on_answer = {}) {
        connection_->send(method, std::move(params), session_, std::move(on_answer));
    }

    void call_relay(const RelayContext& relay, std::string_view function, Value arguments, bool user_gesture = false) {
        // By its unique id, since a page process that replaced the relay's may reuse the plain one.
        page("Runtime.callFunctionOn",
             {{"functionDeclaration", function},
              {"uniqueContextId", relay.unique_id},
              {"arguments", std::move(arguments)},
              {"userGesture", user_gesture},
              {"awaitPromise", false}});
    }

    void set_url(const std::string& url) {
        const std::scoped_lock lock(url_mutex_);
        url_ = url;
    }

    void on_event(const Event& event) {
        const auto& params = event.params;
        if (event.session.empty()) return on_browser_event(event);
        if (event.session != session_) return;
        if (event.method == "Fetch.requestPaused") return on_request(params);
        if (event.method == "Runtime.bindingCalled") return on_call(params);
        if (event.method == "Runtime.executionContextCreated")
            return contexts_.created(params.value("context", Value()));
        if (event.method == "Runtime.executionContextDestroyed")
            return contexts_.destroyed(params.value("executionContextId", std::int64_t{0}));
        if (event.method == "Runtime.executionContextsCleared") return contexts_.cleared();
        if (event.method == "Page.frameNavigated") return on_frame_navigated(params.value("frame", Value()));
        if (event.method == "Page.navigatedWithinDocument" && params.value("frameId", "") == target_) {
            set_url(params.value("url", ""));
            return;
        }
        if (event.method == "Page.loadEventFired") {
            if (const auto url = current_url()) options_.on_page_load(*url);
            return;
        }
        if (event.method == "Page.windowOpen") {
            return open_new_window(options_, params.value("url", ""), params.value("userGesture", false));
        }
        if (event.method == "Page.frameRequestedNavigation" && params.value("frameId", "") == target_) {
            asked_by_page_ = without_fragment(params.value("url", ""));
            return;
        }
        if (event.method == "Inspector.targetCrashed") on_page_ended();
    }

    void on_browser_event(const Event& event) {
        const auto info = event.params.value("targetInfo", Value());
        const auto target = info.is_object() ? info.value("targetId", "") : event.params.value("targetId", "");
        if (event.method == "Target.targetCrashed" && target == target_) return on_page_ended();
        if (event.method == "Target.targetCreated" && info.value("type", "") == "page" && target != target_) {
            // Its address went to `open_new_window` already, through `Page.windowOpen`.
            connection_->send("Target.closeTarget", {{"targetId", target}});
            return;
        }
        // The user has closed the window.
        const bool window_gone =
            (event.method == "Target.targetDestroyed" && target == target_) ||
            (event.method == "Target.detachedFromTarget" && event.params.value("sessionId", "") == session_);
        if (window_gone) quit();
    }

    /// The process that draws the page has ended. The failure page, with its way back, takes its place, rather than
    /// the browser's own, which has none.
    void on_page_ended() {
        // The page's session and the browser both tell.
        if (!failed_page_url_.empty()) return;
        options_.on_warning("[tidewell] the process that draws the page has ended unexpectedly");
        const auto url = without_fragment(current_url().value_or(""));
        // Only those are intercepted, and so can be answered with the failure page.
        failed_page_url_ = url.starts_with("https:") || url.starts_with("http:") ? url : options_.start_url;
        page("Page.navigate", {{"url", failed_page_url_}});
    }

    void on_browser_end() {
        browser_ended_ = true;
        loop_.quit();
    }

    void on_frame_navigated(const Value& frame) {
        if (!frame.is_object() || frame.value("id", "") != target_) return;
        // Again for each document: another client of the protocol, a test's for one, may have set a scheme of its own.
        if (const auto dark = prefers_dark_.load(); dark >= 0) follow_color_scheme(dark == 1);
        set_url(frame.value("url", "") + frame.value("urlFragment", ""));
        if (const auto url = current_url()) options_.on_page_load(*url);
    }

    void on_request(const Value& paused) {
        const auto id = paused.value("requestId", "");
        const auto url = json::text_at(paused, {"request", "url"}).value_or("");
        const bool in_main_frame = paused.value("frameId", "") == target_;
        const bool is_document = paused.value("resourceType", "") == "Document";

        if (paused.contains("responseErrorReason") || paused.contains("responseStatusCode")) {
            const auto reason = paused.value("responseErrorReason", "");
            // Given way to another load, or become a download, as on WebKitGTK.
            if (!in_main_frame || reason.empty() || reason == "Aborted")
                return page("Fetch.continueRequest", {{"requestId", id}});
            auto answer = answer_with_page(load_failed_page(url, in_words(reason), options_.start_url));
            answer["requestId"] = id;
            return page("Fetch.fulfillRequest", std::move(answer));
        }
        if (is_document && in_main_frame && !failed_page_url_.empty() && url == failed_page_url_) {
            failed_page_url_.clear();
            auto answer = answer_with_page(load_failed_page(url, kPageProcessEnded, options_.start_url));
            answer["requestId"] = id;
            return page("Fetch.fulfillRequest", std::move(answer));
        }
        if (is_document && in_main_frame) {
            // Only what the page itself asks for, not Tidewell's own navigations, is asked about; and every redirect,
            // from the address that redirected.
            const auto redirected_from = paused.value("redirectedRequestId", "");
            Navigation navigation{.from = current_url().value_or(""), .to = url};
            if (!redirected_from.empty()) {
                navigation.asked_by_page = true;
                if (redirected_from == last_document_.id) navigation.from = last_document_.url;
            } else {
                navigation.asked_by_page = std::exchange(asked_by_page_, {}) == url;
            }
            last_document_ = {id, url};
            if (!follows(options_, navigation)) {
                return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
            }
        }
        const bool of_web_ui = url.starts_with(fmt::format("{}/", kWebUiOrigin));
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

    void on_call(const Value& called) {
        const auto relay = contexts_.caller(called.value("executionContextId", std::int64_t{0}));
        if (!relay) return;
        if (called.value("name", "") == kWindowBinding) return on_window_message(*relay, called.value("payload", ""));
        if (called.value("name", "") != kBinding) return;
        const auto message = called.value("payload", "");
        std::string_view rest = message;
        const auto number = take_line(rest);
        PageCall call;
        call.origin = relay->origin;
        call.command = take_line(rest);
        call.payload = rest;
        call.answer = [this, sender = loop_.sender(), relay = *relay, number](Reply reply) {
            sender.post([this, relay, number, reply = std::move(reply)] { answer(relay, number, reply); });
        };
        options_.on_call(std::move(call));
    }

    void on_window_message(const RelayContext& relay, std::string_view message) {
        const auto kind = take_line(message);
        if (kind == "resize") return hold_least_size(message);
        if (kind == "drop" && relay.origin == kWebUiOrigin) {
            const auto count = std::min(parse_integer<std::size_t>(message).value_or(0), kMostDroppedFiles);
            return take_drop(relay, count);
        }
    }

    /// The paths of the files that the relay's world holds from the last drop, which the page never learns; then
    /// the drop goes to `on_drop`, as on WebKitGTK.
    void take_drop(const RelayContext& relay, std::size_t count) {
        struct Drop {
            std::vector<Path> paths;
            std::size_t waiting = 0;
        };
        const auto drop = std::make_shared<Drop>();
        drop->paths.resize(count);
        drop->waiting = count;
        const auto done = [this, drop] {
            if (--drop->waiting != 0) return;
            std::erase(drop->paths, Path());
            if (options_.on_drop) options_.on_drop(drop->paths);
        };
        for (std::size_t index = 0; index < count; ++index) {
            const auto file_info = [this, drop, done, index](const Answer& file) {
                const auto* object = file ? json::find(*file, {"result", "objectId"}) : nullptr;
                if (object == nullptr || !object->is_string()) return done();
                page(
                    "DOM.getFileInfo", {{"objectId", *object}}, on_this_thread([drop, done, index](const Answer& info) {
                        if (info && !info->value("path", "").empty())
                            drop->paths[index] = to_path(info->value("path", ""));
                        done();
                    }));
            };
            page("Runtime.evaluate",
                 {{"expression", fmt::format("globalThis.tidewellDropped[{}]", index)},
                  {"uniqueContextId", relay.unique_id}},
                 on_this_thread(file_info));
        }
    }

    void answer(const RelayContext& relay, const std::string& number, const Reply& reply) {
        const auto text = fmt::format("{}\n{}", reply.ok ? "ok" : "error", reply.json);
        call_relay(relay,
                   "function(number, answer) { globalThis.deliverReply?.(number, answer); }",
                   Value::array({text_argument(number), text_argument(text)}));
    }

    WindowOptions options_;
    Path program_;
    EventLoop loop_;
    std::unique_ptr<Connection> connection_;
    unsigned generation_ = 0;  ///< Of `connection_`: events of an earlier browser are dropped.
    std::string target_;       ///< The window's page, whose id is also that of its main frame.
    std::string session_;      ///< Of the connection to that page.
    PageContexts contexts_{std::string(kRelayWorld)};
    std::atomic<bool> quitting_ = false;  ///< `quit` was called: the browser's end is no surprise.
    bool browser_ended_ = false;
    bool reopened_ = false;
    std::optional<int> ended_code_;       ///< Of a browser that ended before its window was set up.
    bool no_window_ = false;              ///< The last start waited in vain for the browser's window.
    std::atomic<int> prefers_dark_ = -1;  ///< The desktop's choice, 1 for dark, once it is known.
    std::unique_ptr<platform::ColorSchemeWatch> scheme_watch_;
    std::string asked_by_page_;    ///< The address of the main frame's navigation that the page asked for last.
    std::string failed_page_url_;  ///< Where the failure page goes, once the page's process has ended.
    struct DocumentRequest {
        std::string id;
        std::string url;
    };
    DocumentRequest last_document_;  ///< The main frame's last request for a document, which a redirect names.
    WindowIcon icon_{"image/png", std::string(embedded::default_icon())};

    mutable std::mutex url_mutex_;
    std::optional<std::string> url_;
};

}  // namespace

Result<std::unique_ptr<Window>> open_browser_window(WindowOptions options) {
    const auto program = platform::find_browser();
    if (!program) {
        options.on_warning(fmt::format("[tidewell] {}", no_browser_text()));
        return fail(std::string(no_browser_text()));
    }
    auto window = std::make_unique<BrowserWindow>(std::move(options));
    TW_CHECK(window->open(*program));
    return window;
}

}  // namespace tw::shell::chromium
