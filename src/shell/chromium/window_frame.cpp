/*
 * Holds the script that reports small resizes and drops, and the arithmetic on window bounds that
 * answers them. The functions keep no state and send nothing: callers pass in what the browser
 * reported and send on the bounds they get. Values that come from a page are checked before they
 * are used, and unusable ones give none.
 */
#include "shell/chromium/window_frame.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.h"

namespace tw::shell::chromium {
namespace {

// In a raw string `\n` stays two characters, which JavaScript turns into the line break that ends
// the message's kind. The `true` at the end makes the drop listener run in the capture phase,
// before those on the elements inside the document.
constexpr std::string_view kWindowScript = R"(
addEventListener("resize", (event) => {
  if (event.isTrusted && (innerWidth < {min_width} || innerHeight < {min_height})) {
    tidewellWindow(`resize\n${outerWidth - innerWidth} ${outerHeight - innerHeight}`);
  }
});
addEventListener("drop", (event) => {
  const files = event.isTrusted && event.dataTransfer ? [...event.dataTransfer.files] : [];
  if (files.length === 0 || self.origin !== "{web_ui}") return;
  event.preventDefault();
  event.stopImmediatePropagation();
  globalThis.tidewellDropped = files;
  tidewellWindow(`drop\n${files.length}`);
}, true);
)";

/// A frame wider than this is no frame but a message that makes no sense.
constexpr int kLargestFrame = 1000;

}  // namespace

std::string window_script(int min_width, int min_height, std::string_view web_ui_origin) {
    auto script = std::string(kWindowScript);
    // The names are replaced as plain text, because the script's own braces would clash with a
    // format string.
    for (const auto& [name, value] : {std::pair{"{min_width}", std::to_string(min_width)},
                                      std::pair{"{min_height}", std::to_string(min_height)},
                                      std::pair{"{web_ui}", std::string(web_ui_origin)}}) {
        script = replace_all(script, name, value);
    }
    return script;
}

std::optional<platform::ScreenArea> screen_area(const json::Value& shown) {
    // The types are checked first, since `get<int>` throws on a value that is not a number.
    if (!shown.is_array() || shown.size() != 4 || !std::ranges::all_of(shown, &json::Value::is_number_integer)) {
        return std::nullopt;
    }
    const platform::ScreenArea area{.left = shown[0].get<int>(),
                                    .top = shown[1].get<int>(),
                                    .width = shown[2].get<int>(),
                                    .height = shown[3].get<int>()};
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    return area;
}

json::Value centred(const platform::ScreenArea& area, const json::Value& bounds) {
    // An area 1920 wide and a window 1000 wide give an offset of 460. A window 2000 wide would
    // give -40, which becomes 0.
    const auto left = area.left + std::max(0, (area.width - bounds.value("width", 0)) / 2);
    const auto top = area.top + std::max(0, (area.height - bounds.value("height", 0)) / 2);
    return {{"left", left}, {"top", top}};
}

std::optional<json::Value> holding_least_size(const json::Value& bounds,
                                              std::string_view frame,
                                              int min_width,
                                              int min_height) {
    const auto sizes = split(frame, ' ');
    if (sizes.size() != 2) return std::nullopt;
    const auto across = parse_integer<int>(sizes[0]);
    const auto down = parse_integer<int>(sizes[1]);
    const auto sensible = [](std::optional<int> size) { return size && *size >= 0 && *size <= kLargestFrame; };
    if (!sensible(across) || !sensible(down)) return std::nullopt;
    const auto width = bounds.value("width", 0);
    const auto height = bounds.value("height", 0);
    // With a least size of 800 × 600 and a frame of "16 39" the window needs 816 × 639; one of 700
    // × 900 becomes 816 × 900, as a side that is large enough is kept.
    const auto least_width = min_width + *across;
    const auto least_height = min_height + *down;
    if (width >= least_width && height >= least_height) return std::nullopt;
    return json::Value{{"width", std::max(width, least_width)}, {"height", std::max(height, least_height)}};
}

}  // namespace tw::shell::chromium
