#include "shell/chromium/browser_preferences.h"

#include <array>

#include "base/json.h"
#include "platform/files.h"

namespace tw::shell::chromium {
namespace {

/// A navigation that the block list holds is refused before the browser looks for a program for its scheme; one that
/// the allow list names the browser would hand to that program unasked, so it names only what the browser opens itself.
constexpr std::array kOwnAddresses{"http://*", "https://*", "data:*", "blob:*"};

}  // namespace

Result<void> keep_to_its_own_schemes(const Path& profile) {
    const auto folder = profile / "Default";
    const auto file = folder / "Preferences";
    TW_TRY(const auto text, platform::read_if_present(file));
    // The browser starts afresh from a file that it cannot read, and so does this.
    auto preferences = json::parse_json_value(text.value_or("{}")).value_or(json::Value::object());
    if (!preferences.is_object()) preferences = json::Value::object();

    auto& policy = preferences["policy"];
    if (!policy.is_object()) policy = json::Value::object();
    policy["url_blocklist"] = json::Value::array({"*"});
    policy["url_allowlist"] = kOwnAddresses;
    // What the browser's own prompt stored, before the lists were there.
    if (const auto handlers = preferences.find("protocol_handler");
        handlers != preferences.end() && handlers->is_object()) {
        handlers->erase("allowed_origin_protocol_pairs");
    }
    preferences["external_protocol_dialog"] = {{"show_always_open_checkbox", false}};

    TW_CHECK(platform::create_folders(folder, platform::Access::OwnerOnly));
    return platform::replace_file(file, json::compact(preferences), platform::Access::OwnerOnly);
}

}  // namespace tw::shell::chromium
