#include "shell/chromium/window.h"

#include <algorithm>
#include <array>
#include <future>
#include <mutex>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/chromium/asset_requests.h"
#include "shell/chromium/browser_command.h"
#include "shell/chromium/connection.h"
#include "shell/chromium/event_loop.h"
#include "shell/chromium/page_contexts.h"
#include "shell/chromium/window_icon.h"
#include "shell/embedded.h"
#include "shell/load_failed.h"

namespace tw::shell::chromium {
namespace {

using json::Value;

/// The script world of the relay, where alone the binding exists.
constexpr std::string_view kRelayWorld = "tidewell-relay";
constexpr std::string_view kBinding = "tidewell";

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
        if (auto icon = first_icon(options_.icon_candidates)) {
            icon_ = std::move(*icon);
        } else {
            options_.on_warning(kNoIconWarning);
        }
        TW_CHECK(context(platform::create_folders(profile_folder(options_), platform::Access::OwnerOnly),
                         "the browser's profile folder"));
        TW_TRY(auto browser,
               platform::BrowserProcess::start(browser_command(program, options_, platform::runs_as_root())));
        const auto sender = loop_.sender();
        auto first_page = first_page_.get_future();
        connection_ = std::make_unique<Connection>(
            std::move(browser),
            [this, sender](Event event) {
                if (!first_page_found_ && event.method == "Target.attachedToTarget" &&
                    json::text_at(event.params, {"targetInfo", "type"}) == "page") {
                    first_page_found_ = true;
                    first_page_.set_value(event.params);
                }
                sender.post([this, event = std::move(event)] { on_event(event); });
            },
            [this, sender] {
                if (!std::exchange(first_page_found_, true)) first_page_.set_value(fail("the browser has ended"));
                sender.post([this] { on_browser_end(); });
            });
        // The browser attaches to its window as soon as it reads this, which saves asking for the window and then
        // attaching to it while the browser is busiest.
        connection_->send("Target.setAutoAttach",
                          {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}});
        TW_CHECK(context(set_up_page(first_page), "the browser's window"));
        platform::claim_browser_windows(connection_->browser_id());
        return {};
    }

    void run() override {
        if (!ended_) loop_.run();
        // The exit steps come next, and nobody should watch a frozen window meanwhile.
        connection_->close(kCloseGrace);
    }

    void quit() override { loop_.quit(); }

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
    Result<void> set_up_page(std::future<Answer>& first_page) {
        if (first_page.wait_for(kStartLimit) != std::future_status::ready) return fail("it opened no window");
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
        step("Runtime.addBinding", {{"name", kBinding}, {"executionContextName", kRelayWorld}}, session_);
        step("Page.addScriptToEvaluateOnNewDocument",
             {{"source", top_frame_only(embedded::relay_script())}, {"worldName", kRelayWorld}},
             session_);
        for (const char* script : {embedded::api_script(), embedded::host_bridge_script()}) {
            step("Page.addScriptToEvaluateOnNewDocument", {{"source", top_frame_only(script)}}, session_);
        }
        step("Fetch.enable", {{"patterns", interception_patterns()}}, session_);
        step("Runtime.enable", {}, session_);
        // A browser that cannot do these keeps its defaults.
        connection_->send("Browser.grantPermissions",
                          {{"origin", kWebUiOrigin}, {"permissions", Value::array({"clipboardSanitizedWrite"})}});
        connection_->send("Browser.getWindowForTarget",
                          {{"targetId", target_}},
                          {},
                          on_this_thread([this](const Answer& window) { size_contents(window); }));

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

    static Value interception_patterns() {
        return Value::array({
            {{"urlPattern", fmt::format("{}/*", kWebUiOrigin)}, {"requestStage", "Request"}},
            // To ask the outside-link rule first, and to replace the browser's page for one that failed to load.
            {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}},
            {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}},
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
        if (event.method == "Page.windowOpen") return options_.on_new_window(params.value("url", ""));
        if (event.method == "Page.frameRequestedNavigation" && params.value("frameId", "") == target_) {
            asked_by_page_ = without_fragment(params.value("url", ""));
            return;
        }
        if (event.method == "Inspector.targetCrashed") {
            options_.on_warning("[tidewell] the process that draws the page has ended unexpectedly");
        }
    }

    void on_browser_event(const Event& event) {
        const auto info = event.params.value("targetInfo", Value());
        const auto target = info.is_object() ? info.value("targetId", "") : event.params.value("targetId", "");
        if (event.method == "Target.targetCreated" && info.value("type", "") == "page" && target != target_) {
            // Its address went to `on_new_window` already, through `Page.windowOpen`.
            connection_->send("Target.closeTarget", {{"targetId", target}});
            return;
        }
        // The user has closed the window.
        const bool window_gone =
            (event.method == "Target.targetDestroyed" && target == target_) ||
            (event.method == "Target.detachedFromTarget" && event.params.value("sessionId", "") == session_);
        if (window_gone) quit();
    }

    void on_browser_end() {
        ended_ = true;
        quit();
    }

    void on_frame_navigated(const Value& frame) {
        if (!frame.is_object() || frame.value("id", "") != target_) return;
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
        if (is_document && in_main_frame) {
            // Only what the page itself asks for, not Tidewell's own navigations, is asked about.
            const bool asked_by_page = std::exchange(asked_by_page_, {}) == url;
            // A dropped file, as on WebKitGTK, would replace the page with no way back.
            const bool refused = url.starts_with("file:") || (asked_by_page && options_.on_navigation &&
                                                              !options_.on_navigation(current_url().value_or(""), url));
            if (refused) return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
        }
        if (url.substr(0, url.find_first_of("?#")) == fmt::format("{}/favicon.ico", kWebUiOrigin)) {
            auto answer = answer_with(icon_.content_type, icon_.bytes);
            answer["requestId"] = id;
            return page("Fetch.fulfillRequest", std::move(answer));
        }
        if (!url.starts_with(fmt::format("{}/", kWebUiOrigin)))
            return page("Fetch.continueRequest", {{"requestId", id}});
        // Any page can send a request here, so this must never have a side effect.
        auto answer = answer_asset_request(embedded::assets(), url, options_.content_security_policy);
        if (!answer) return page("Fetch.failRequest", {{"requestId", id}, {"errorReason", "FileNotFound"}});
        (*answer)["requestId"] = id;
        page("Fetch.fulfillRequest", std::move(*answer));
    }

    void on_call(const Value& called) {
        if (called.value("name", "") != kBinding) return;
        const auto relay = contexts_.caller(called.value("executionContextId", std::int64_t{0}));
        if (!relay) return;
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

    void answer(const RelayContext& relay, const std::string& number, const Reply& reply) {
        const auto text = fmt::format("{}\n{}", reply.ok ? "ok" : "error", reply.json);
        call_relay(relay,
                   "function(number, answer) { globalThis.deliverReply?.(number, answer); }",
                   Value::array({text_argument(number), text_argument(text)}));
    }

    WindowOptions options_;
    EventLoop loop_;
    std::unique_ptr<Connection> connection_;
    std::promise<Answer> first_page_;  ///< The browser's attachment to its window, or why there is none.
    bool first_page_found_ = false;    ///< Whether `first_page_` has a value; only on the connection's thread.
    std::string target_;               ///< The window's page, whose id is also that of its main frame.
    std::string session_;              ///< Of the connection to that page.
    PageContexts contexts_{std::string(kRelayWorld)};
    bool ended_ = false;
    std::string asked_by_page_;  ///< The address of the main frame's navigation that the page asked for last.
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
