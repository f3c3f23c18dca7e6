/*
 * Sorts addresses into those the window shows, those it refuses and those that go to the user's
 * browser. `follows` and `open_new_window` make the choice; whatever is to leave passes through
 * `leave`, which either spends the stored gesture or hands the address to `drop`. The gesture and
 * the time of the last drop are the only state that changes after construction, and `gestured`
 * resets both sides of it.
 */
#include "shell/leaving.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"

namespace tw::shell {
namespace {

// The script is full of braces, so `{tell}` is filled in by text replacement and not by fmt. The
// listeners capture, so a handler on an element further down cannot stop the event before they
// hear it; a held key counts once, as its repeats are left out.
constexpr std::string_view kGestureScript = R"(
for (const type of ["pointerdown", "mousedown", "keydown"]) {
  addEventListener(type, (event) => {
    if (event.isTrusted && !event.repeat) {tell}
  }, true);
}
)";

/// scheme://host[:port] of an address that Tidewell itself made, such as the start address.
std::string_view origin_of(std::string_view url) {
    const auto authority = url.find("://");
    if (authority == std::string_view::npos) return {};
    return url.substr(0, url.find('/', authority + 3));
}

/// The scheme of `url`, in lower case, as a browser reads it; empty for an address without one.
std::string scheme_of(std::string_view url) {
    const auto end = url.find(':');
    if (end == std::string_view::npos || end == 0) return {};
    const auto scheme = url.substr(0, end);
    const auto valid = std::ranges::all_of(scheme, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
    return valid ? ascii_lower(scheme) : std::string();
}

/// What the log names of an address that was dropped: never its path or query, which may hold anything.
std::string named_in_log(std::string_view url) {
    const auto origin = origin_of(url);
    return origin.empty() ? fmt::format("an address of {}:", scheme_of(url)) : std::string(origin);
}

}  // namespace

std::string gesture_script(std::string_view tell) {
    return replace_all(std::string(kGestureScript), "{tell}", tell);
}

Leaving::Leaving(const WindowOptions& options, Duration gesture_window)
    : start_url_(options.start_url),
      stays_in_window_(options.stays_in_window),
      open_in_browser_(options.open_in_browser),
      on_warning_(options.on_warning),
      gesture_window_(gesture_window) {}

void Leaving::gestured(Moment now) {
    gesture_ = now;
    last_drop_.reset();
}

Verdict Leaving::follows(const Navigation& navigation, Moment now) {
    const auto scheme = scheme_of(navigation.to);
    if (!navigation.asked_by_page) return scheme == "file" ? Verdict::stay : Verdict::follow;
    if (scheme == "mailto") {
        leave(navigation.to, now);
        return Verdict::stay;
    }
    // Runs in the page, and loads nothing.
    if (scheme == "javascript") return Verdict::follow;
    if (!may_show(navigation.to)) return Verdict::fail;
    if (!stays_in_window_ || stays_in_window_(navigation.from, navigation.to)) return Verdict::follow;
    leave(navigation.to, now);
    return Verdict::stay;
}

void Leaving::open_new_window(const std::string& url, bool user_gesture, Moment now) {
    if (user_gesture) return leave(url, now);
    drop(url, now);
}

bool Leaving::may_download(std::string_view page) const {
    const auto web_ui = origin_of(start_url_);
    return !web_ui.empty() && page.starts_with(web_ui) && page.substr(web_ui.size()).starts_with('/');
}

bool Leaving::may_show(std::string_view url) const {
    const auto scheme = scheme_of(url);
    // Without the check for an empty scheme, an address without one would match a start address
    // without one.
    return scheme == "http" || scheme == "https" || (!scheme.empty() && scheme == scheme_of(start_url_));
}

void Leaving::leave(const std::string& url, Moment now) {
    // A gesture exactly as old as the window still counts.
    if (!gesture_ || now - *gesture_ > gesture_window_) return drop(url, now);
    gesture_.reset();
    if (open_in_browser_) open_in_browser_(url);
}

void Leaving::drop(const std::string& url, Moment now) {
    // Each drop renews the time, so a burst lasts as long as its gaps stay within the window: with
    // one second, drops at 0, 0.8 and 1.6 seconds give one warning.
    const bool new_burst = !last_drop_ || now - *last_drop_ > gesture_window_;
    last_drop_ = now;
    if (!new_burst || !on_warning_) return;
    on_warning_(fmt::format(
        "[tidewell] a page asked to open {} in the browser without a click or key of the user's just before; it was "
        "dropped, and so is the rest of this burst",
        named_in_log(url)));
}

}  // namespace tw::shell
