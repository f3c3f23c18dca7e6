#pragma once

#include <string>
#include <string_view>

#include "shell/window.h"

// What leaves the window: one set of rules that both backends ask, each with what its engine can tell.

namespace tw::shell {

/// A navigation of the top document, as the engine tells of it.
struct Navigation {
    std::string from;  ///< The document being left, or for a redirect the address that redirected.
    std::string to;
    /// A link, form or script of the top document, or a server's redirect of any navigation; not Tidewell's own, nor
    /// one whose frame the engine does not tell.
    bool asked_by_page = false;
};

/// Whether the window follows `navigation`. A local file is never followed, since the engines show a dropped file in
/// place of the page, with no way back. What the page asked for is held to `WindowOptions::on_navigation`, which
/// sends to the user's browser what does not stay.
bool follows(const WindowOptions& options, const Navigation& navigation);

/// A page asks for a window of its own. None opens in Tidewell, and the address reaches the user's browser only when
/// a user's gesture asked: any page can script a window, a frame and a page without rights included.
void open_new_window(const WindowOptions& options, const std::string& url, bool user_gesture);

/// Whether the top document at `page` may download: only the web UI, whose origin is that of
/// `WindowOptions::start_url`. A download from any other page would write into the user's folders, where the Files
/// page and the agent's tools reach. The web UI downloads nothing, so a backend that cannot tell which page a download
/// comes from before it is written refuses them all.
bool may_download(const WindowOptions& options, std::string_view page);

}  // namespace tw::shell
