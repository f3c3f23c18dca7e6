#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/time.h"
#include "platform/desktop.h"
#include "platform/path.h"
#include "shell/chromium/connection.h"
#include "shell/chromium/event_loop.h"
#include "shell/chromium/page_contexts.h"
#include "shell/chromium/window_icon.h"
#include "shell/embedded.h"
#include "shell/leaving.h"
#include "shell/window.h"

// The window that a browser draws, for the files of `shell/chromium/` that make it up, each of one subject:
// `window.cpp` the page's channel and its loads, `window_start.cpp` its start and restart, `window_leaving.cpp` what
// leaves it, `window_drop.cpp` drops, and `window_appearance.cpp` its frame and colour scheme.

namespace tw::shell::chromium {

/// The script world of the relay, where alone the binding exists.
inline constexpr std::string_view kRelayWorld = "tidewell-relay";
inline constexpr std::string_view kBinding = "tidewell";
/// The window's own binding in that world, which the page's calls never reach.
inline constexpr std::string_view kWindowBinding = "tidewellWindow";

/// More files than this in one drop are not looked up.
inline constexpr std::size_t kMostDroppedFiles = 1000;

/// How long a browser may take to open its window.
inline constexpr Duration kStartLimit = std::chrono::seconds(20);

/// How long a browser that has been asked to close may take before it is ended.
inline constexpr Duration kCloseGrace = std::chrono::seconds(2);

/// What `Target.setAutoAttach` asks of a page or frame: its frames of other sites, each waiting until its session has
/// been set up.
json::Value frames_to_attach();

/// The gesture script of `shell/leaving.h`, for the relay's world of every frame, which tells over the window's
/// binding.
std::string gesture_reporter();

/// Whether `called`, of `Runtime.bindingCalled`, tells of a user's gesture in a document of `contexts`.
bool tells_of_gesture(const json::Value& called, const PageContexts& contexts);

/// `url` without its fragment.
std::string without_fragment(const std::string& url);

/// A redirect that the window does not follow.
struct Redirect {
    Verdict verdict = Verdict::stay;
    std::string location;
};

class BrowserWindow final : public Window {
public:
    explicit BrowserWindow(WindowOptions options) : options_(std::move(options)) {}

    // The connection goes first, since its thread may be answering into this object until it has.
    ~BrowserWindow() override { connection_.reset(); }
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    Result<void> open(const Path& program);
    Result<void> run() override;
    void quit() override;
    [[nodiscard]] std::optional<std::string> current_url() const override;
    void navigate(const std::string& url) override;
    void present() override;
    void emit(const std::string& event,
              const std::string& payload_json,
              const std::vector<std::string>& origins) override;
    void write_clipboard(const std::string& text) override;

private:
    // Start and restart (`window_start.cpp`).

    /// Starts the browser, in place of one that has ended, and sets its window up.
    Result<void> start();
    /// What the user can do about a browser that did not come up, with its program and version, which tell which
    /// browser it was and whether it has just been updated.
    [[nodiscard]] std::string why_not_started(const Error& error) const;
    [[nodiscard]] std::string exit_code_text() const;
    Result<void> set_up_page(std::future<Answer>& first_page);
    static json::Value interception_patterns();
    void on_browser_end();

    // The page's channel and its loads (`window.cpp`).

    void page(std::string_view method, json::Value params, std::function<void(Answer)> on_answer = {});
    void call_relay(const RelayContext& relay,
                    std::string_view function,
                    json::Value arguments,
                    bool user_gesture = false);
    /// Deals with an answer on this thread; the connection gives it on its own.
    std::function<void(Answer)> on_this_thread(std::function<void(const Answer&)> then) const;
    void set_url(const std::string& url);
    void on_event(const Event& event);
    void on_browser_event(const Event& event);
    /// The process that draws the page has ended. The failure page, with its way back, takes its place, rather than
    /// the browser's own, which has none.
    void on_page_ended();
    /// Shows the failure page for `shown`, under `under`, an address that the window intercepts.
    void show_failure(std::string under, std::string shown, std::string_view reason);
    void on_frame_navigated(const json::Value& frame);
    void on_request(const json::Value& paused);
    void on_call(const json::Value& called);
    void on_window_message(const RelayContext& relay, std::string_view message);
    void answer(const RelayContext& relay, const std::string& number, const Reply& reply);

    // What leaves the window (`window_leaving.cpp`).

    /// A window that the page asked for, which the browser has opened already.
    void on_window_open(const json::Value& params);
    void close_new_window(const std::string& target);
    /// The browser draws the frames of other sites in processes of their own, and attaches each, waiting, for Tidewell
    /// to tell of the user's gestures there too; whatever else it attaches goes on unwatched.
    void on_attached(const json::Value& params);
    void on_frame_event(const Event& event);
    void on_requested_navigation(const json::Value& params);
    /// Whether the page asked for the main frame's navigation to one of `urls`, which ends its wait: that one, and
    /// those before it, are forgotten. When none of those on their way names it (a service worker answered with a
    /// redirect, or the browser an error page), it is taken for the page's all the same, and all are forgotten.
    bool take_asked_by_page(std::initializer_list<std::string> urls);
    /// What becomes of the main frame's request for a document.
    Verdict follows_document(const json::Value& paused, const std::string& id, const std::string& url);
    /// What becomes of the main frame's response to it, when it redirects to an address outside the web and may not
    /// follow; none when it may. The browser would show its own error page for a local file, with no way back.
    std::optional<Redirect> follows_redirect(const json::Value& paused, const std::string& url);
    /// The last line: a document that the page led to stays only where the rules let the window go from `from`.
    void check_committed(const std::string& from, const json::Value& frame);

    // Drops (`window_drop.cpp`).

    /// The paths of the files that the relay's world holds from the last drop, which the page never learns; then
    /// the drop goes to `on_drop`, as on WebKitGTK.
    void take_drop(const RelayContext& relay, std::size_t count);

    // The frame and the colour scheme (`window_appearance.cpp`).

    void watch_color_scheme();
    /// The page gets the window's size, as on WebKitGTK, whatever the frame and the browser's bars take. A browser
    /// that cannot keeps the size of its whole window.
    void size_contents(const Answer& window);
    /// In the middle of the screen's work area, as WebKitGTK opens its window, once the browser has given it its size.
    /// Where the system does not tell the work area, the browser's record of its screen does.
    void centre();
    /// `then` gets the window's id and bounds, when it is in its normal state.
    void with_window(std::function<void(std::int64_t id, const json::Value& bounds)> then);
    /// The page keeps its least size, as GTK keeps it for WebKitGTK, whatever the user or a page does to the window.
    /// `frame` is what the window takes beyond the page, across and down.
    void hold_least_size(std::string_view frame);
    /// The pages' `prefers-color-scheme`, as the desktop's choice sets it.
    void follow_color_scheme(bool dark);
    /// Again for each document: another client of the protocol, a test's for one, may have set a scheme of its own.
    void follow_color_scheme_again();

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
    Leaving leaving_{options_};
    /// The sessions of the frames that the browser draws in processes of their own, with their script contexts.
    std::map<std::string, PageContexts> frames_;
    /// The addresses of the main frame's navigations that the page asked for, oldest first, until a request or a
    /// document ends their wait: the browser may make the request of one only after the page has asked for the next.
    std::vector<std::string> asked_by_page_;
    bool document_asked_ = false;  ///< Whether the page asked for the main frame's last document, or it was redirected.
    struct Failure {
        std::string under;  ///< The address that the failure page goes to.
        std::string shown;  ///< The address that it names.
        std::string_view reason;
    };
    Failure failure_;  ///< The failure page that is on its way.
    struct DocumentRequest {
        std::string id;
        std::string url;
    };
    DocumentRequest last_document_;  ///< The main frame's last request for a document, which a redirect names.
    WindowIcon icon_{"image/png", std::string(embedded::default_icon())};

    mutable std::mutex url_mutex_;
    std::optional<std::string> url_;
};

}  // namespace tw::shell::chromium
