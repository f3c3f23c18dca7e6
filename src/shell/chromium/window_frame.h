#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "platform/desktop.h"

/// The window's frame, as GTK keeps it for the WebKitGTK window: where it opens and its least size. Bounds are those of
/// `Browser.getWindowForTarget` and `Browser.setWindowBounds`.
namespace tw::shell::chromium {

/// The script that tells the window, over its binding `tidewellWindow` in the relay's world, what GTK would tell it on
/// WebKitGTK: a resize that leaves the page below `min_width` × `min_height`, and the files of a drop that the user
/// made on a document of `web_ui_origin`. Only events that the browser made count, and a page's own `File` has no
/// path anyway. The files stay in `globalThis.tidewellDropped`, and the page never sees that drop.
std::string window_script(int min_width, int min_height, std::string_view web_ui_origin);

/// What the page's `screen` gives for this, in the order that `screen_area` reads.
inline constexpr std::string_view kScreenAreaExpression =
    "[screen.availLeft, screen.availTop, screen.availWidth, screen.availHeight]";
std::optional<platform::ScreenArea> screen_area(const json::Value& shown);

/// The bounds that put a window of `bounds` in the middle of `area`; one larger than the area starts at its corner.
json::Value centred(const platform::ScreenArea& area, const json::Value& bounds);

/// The bounds that give the page at least `min_width` × `min_height`, when the window takes `frame` beyond the page
/// ("<across> <down>", as the script tells it); none when the window already does, or `frame` makes no sense.
std::optional<json::Value> holding_least_size(const json::Value& bounds,
                                              std::string_view frame,
                                              int min_width,
                                              int min_height);

}  // namespace tw::shell::chromium
