#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/time.h"
#include "shell/window.h"

// What leaves the window: one set of rules that both backends ask, each with what its engine can tell.

namespace tw::shell {

/// How long after a user's click or key something may leave the window for the user's browser, as browsers hold a
/// transient activation.
inline constexpr Duration kGestureWindow = std::chrono::seconds(1);

/// A navigation of the top document, as the engine tells of it.
struct Navigation {
    std::string from;  ///< The document being left, or for a redirect the address that redirected.
    std::string to;
    /// A link, form, script or refresh of the top document, or a server's redirect of any navigation; not Tidewell's
    /// own, nor one whose frame the engine does not tell.
    bool asked_by_page = false;
};

/// What becomes of a navigation.
enum class Verdict {
    follow,  ///< The window goes on.
    stay,    ///< The window stays where it was; the address went to the user's browser, or was dropped.
    fail,    ///< The failure page takes its place, with its way back: the page asked for an address that is not the
             ///< web's.
};

/// The script that tells the window of each click and key of the user's: `tell` is the statement that does, in the
/// world where the script runs. Only events that the engine made from the user's input count, never a page's own.
std::string gesture_script(std::string_view tell);

/// The rules of one window.
///
/// Anything that leaves for the user's browser does so only shortly after a user's gesture in the window (a click or
/// a key, within `gesture_window`, as browsers hold a transient activation) and at most once for each gesture; the rest
/// are dropped, and the log says so once for each burst. The backend tells of gestures with `gestured`, of the
/// navigations of the top document with `follows`, and of new windows with `open_new_window`.
class Leaving {
public:
    using Moment = std::chrono::steady_clock::time_point;

    explicit Leaving(const WindowOptions& options, Duration gesture_window = kGestureWindow);

    /// A click or a key of the user's, in the top document or a frame.
    void gestured(Moment now = std::chrono::steady_clock::now());

    /// What becomes of `navigation`. A local file is never followed, since the engines show a dropped file in place of
    /// the page, with no way back. What the page asked for is held to `WindowOptions::stays_in_window`, and goes to the
    /// user's browser when it does not stay; an address that is neither the web's nor the web UI's fails, but for
    /// `mailto:`, which leaves as a link to another site does.
    Verdict follows(const Navigation& navigation, Moment now = std::chrono::steady_clock::now());

    /// A page asks for a window of its own. None opens in Tidewell, and the address reaches the user's browser only
    /// when the engine says that a user's gesture asked (`user_gesture`) and one did: any page can script a window, a
    /// frame and a page without rights included.
    void open_new_window(const std::string& url, bool user_gesture, Moment now = std::chrono::steady_clock::now());

    /// Whether the top document at `page` may download: only the web UI, whose origin is that of
    /// `WindowOptions::start_url`. A download from any other page would write into the user's folders, where the Files
    /// page and the agent's tools reach. The web UI downloads nothing, so a backend that cannot tell which page a
    /// download comes from before it is written refuses them all.
    [[nodiscard]] bool may_download(std::string_view page) const;

    /// Whether the top frame may show a document at `url` that the page asked for: one of the web, or of the web UI.
    [[nodiscard]] bool may_show(std::string_view url) const;

private:
    /// Sends `url` to the user's browser, when a gesture allows it.
    void leave(const std::string& url, Moment now);
    void drop(const std::string& url, Moment now);

    std::string start_url_;
    std::function<bool(const std::string& from, const std::string& to)> stays_in_window_;
    std::function<void(const std::string& url)> open_in_browser_;
    std::function<void(std::string_view line)> on_warning_;
    Duration gesture_window_;
    std::optional<Moment> gesture_;    ///< The user's last gesture, until something has left for it.
    std::optional<Moment> last_drop_;  ///< Of the burst of drops that goes on while they come within the window.
};

}  // namespace tw::shell
