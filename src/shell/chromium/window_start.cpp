// The window's start, and its restart when the browser has ended.

#include <utility>

#include "base/json.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/chromium/asset_requests.h"
#include "shell/chromium/browser_command.h"
#include "shell/chromium/browser_preferences.h"
#include "shell/chromium/browser_window.h"
#include "shell/chromium/window.h"
#include "shell/chromium/window_frame.h"

namespace tw::shell::chromium {
namespace {

using json::Value;

/// What to install, on the system at hand.
constexpr std::string_view no_browser_text(platform::System system = platform::kSystem) {
    return system == platform::System::Windows
               ? "no browser found: Tidewell's window needs Microsoft Edge (https://www.microsoft.com/edge) or Google "
                 "Chrome; TIDEWELL_BROWSER may name its program"
               : "no browser found: Tidewell's window needs Chromium (on Debian and Ubuntu: apt install chromium), "
                 "Google Chrome or Microsoft Edge; TIDEWELL_BROWSER may name its program";
}

/// The browser injects a script into every frame; these run in the top one only.
std::string top_frame_only(std::string_view script) {
    return fmt::format("if (self === top) {{\n{}\n}}", script);
}

}  // namespace

Result<void> BrowserWindow::open(const Path& program) {
    program_ = program;
    if (auto icon = first_icon(options_.icon_candidates)) {
        icon_ = std::move(*icon);
    } else {
        options_.on_warning(kNoIconWarning);
    }
    TW_CHECK(context(platform::create_folders(profile_folder(options_), platform::Access::OwnerOnly),
                     "the browser's profile folder"));
    watch_color_scheme();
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

Result<void> BrowserWindow::run() {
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

Result<void> BrowserWindow::start() {
    // Ends whatever is left of the last one, whose events, still to be dealt with, are dropped.
    connection_.reset();
    const auto generation = ++generation_;
    browser_ended_ = false;
    ended_code_.reset();
    contexts_.cleared();
    frames_.clear();
    asked_by_page_.clear();
    document_asked_ = false;
    failure_ = {};
    last_document_ = {};
    TW_CHECK(context(keep_to_its_own_schemes(profile_folder(options_)), "the browser's preferences"));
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

std::string BrowserWindow::why_not_started(const Error& error) const {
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

std::string BrowserWindow::exit_code_text() const {
    const auto code = connection_->exit_code(kCloseGrace);
    return code ? std::to_string(*code) : "unknown";
}

Result<void> BrowserWindow::set_up_page(std::future<Answer>& first_page) {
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
    follow_color_scheme_again();
    step("Page.addScriptToEvaluateOnNewDocument",
         {{"source", top_frame_only(embedded::relay_script())}, {"worldName", kRelayWorld}},
         session_);
    // In every frame, where a user's click counts as much as in the top document.
    step("Page.addScriptToEvaluateOnNewDocument",
         {{"source", gesture_reporter()}, {"worldName", kRelayWorld}},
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
    // A browser that cannot do these keeps its defaults; without the first, a click in a frame of another site opens
    // nothing in the user's browser.
    connection_->send("Target.setAutoAttach", frames_to_attach(), session_);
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

Value BrowserWindow::interception_patterns() {
    return Value::array({
        {{"urlPattern", fmt::format("{}/*", kWebUiOrigin)}, {"requestStage", "Request"}},
        // To ask the outside-link rule first, and to replace the browser's page for one that failed to load.
        {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}},
        {{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}},
        // The browser's own request for a page's icon.
        {{"urlPattern", "*/favicon.ico"}, {"resourceType", "Other"}, {"requestStage", "Request"}},
    });
}

void BrowserWindow::on_browser_end() {
    browser_ended_ = true;
    loop_.quit();
}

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
