#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tw::shell {

/// The answer to one call, as JSON text.
struct Reply {
    bool ok = true;  ///< Whether the page's promise is resolved or rejected.
    std::string json;
};

/// One command call, as the top-level document made it.
struct PageCall {
    std::string origin;  ///< Of the calling document; stamped where the page cannot forge it.
    std::string command;
    std::string payload;                ///< The arguments, as JSON text that nobody has checked yet.
    std::function<void(Reply)> answer;  ///< To be called once, from any thread; harmless after the window has gone.
};

struct WindowOptions {
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::string start_url;
    std::string content_security_policy;  ///< Of the documents served from the embedded assets.
    std::filesystem::path data_dir;       ///< Where local storage is kept.
    std::vector<std::filesystem::path> icon_candidates;
    bool automation = false;  ///< Lets a WebDriver server control the window.
    /// Whose service workers are removed at each start, so that none that a page registered outlives the run and
    /// answers in place of the server. WebKitGTK removes every page's.
    std::vector<std::string> clear_service_workers_of;

    // All of these run on the window's thread and must not block.
    std::function<void(PageCall)> on_call;
    std::function<void(const std::string& url)> on_page_load;
    /// An address that leaves the window for the user's browser: a window of its own, or a navigation that does not
    /// stay. Only what the rules of `shell/leaving.h` let through reaches it.
    std::function<void(const std::string& url)> open_in_browser;
    /// Whether the window may go on from the document at `from` to `to`, when the page asks or a server redirects from
    /// `from`; what does not stay goes to `open_in_browser`. See `Leaving::follows` in `shell/leaving.h`.
    std::function<bool(const std::string& from, const std::string& to)> stays_in_window;
    std::function<void(const std::vector<std::filesystem::path>&)> on_drop;  ///< Files dropped on the web UI.
    std::function<void(std::string_view line)> on_warning;
};

/// What a window says when none of `WindowOptions::icon_candidates` is an image.
inline constexpr std::string_view kNoIconWarning =
    "[tidewell] Lesson 834: no Resources-dir icon resolved — window keeps Tidewell default";

/// The application's one window. Apart from `run`, every member may be called from any thread.
class Window {
public:
    virtual ~Window() = default;

    /// Turns the event loop until the user closes the window or `quit` is called. Fails when the window ended
    /// otherwise, and could not be opened again.
    virtual Result<void> run() = 0;
    virtual void quit() = 0;

    /// The address being shown; empty before the first load.
    [[nodiscard]] virtual std::optional<std::string> current_url() const = 0;
    virtual void navigate(const std::string& url) = 0;

    /// Restores the window when it is minimised, and gives it the focus.
    virtual void present() = 0;

    /// Delivers an event to the current document, if its origin is one of `origins`.
    virtual void emit(const std::string& event,
                      const std::string& payload_json,
                      const std::vector<std::string>& origins) = 0;

    virtual void write_clipboard(const std::string& text) = 0;
};

/// Opens the window on the calling thread, which becomes the window's thread, in the backend that `window_backend`
/// chooses.
Result<std::unique_ptr<Window>> open_window(WindowOptions options);

/// Shows an error in a dialog of the desktop titled with the product's name, for when there is no window, and returns
/// once the user has closed it. Shows nothing where there is no display.
void show_error_dialog(std::string_view heading, std::string_view detail);

}  // namespace tw::shell
