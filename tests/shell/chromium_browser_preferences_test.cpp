/*
 * Runs keep_to_its_own_schemes on temporary profiles and reads back the Preferences file that it
 * leaves. The same rules must hold whatever the file held before, while settings that have nothing
 * to do with them must survive.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "platform/files.h"
#include "shell/chromium/browser_preferences.h"

namespace tw::shell::chromium {
namespace {

// Without a value for before, not even the Default folder exists, so the call under test has to
// create it; otherwise value() on the read would fail.
json::Value preferences_after(const std::optional<std::string>& before) {
    auto profile = platform::TemporaryFolder::create("tw-preferences").value();
    const auto file = profile.path() / "Default" / "Preferences";
    if (before) {
        EXPECT_TRUE(platform::create_folders(file.parent_path()));
        EXPECT_TRUE(platform::replace_file(file, *before));
    }
    EXPECT_TRUE(keep_to_its_own_schemes(profile.path()));
    return json::parse_json_value(platform::read_file(file).value()).value();
}

TEST(ChromiumBrowserPreferences, HoldTheBrowserToItsOwnSchemesAndKeepTheRest) {
    const auto before = R"({"browser": {"window_placement": {"left": 10}},
        "policy": {"url_allowlist": ["vscode:*"], "other": 1},
        "protocol_handler": {"allowed_origin_protocol_pairs": {"http://127.0.0.1:28789": {"vscode": true}}, "x": 2}})";
    // The four starts are a filled file, no file, JSON that breaks off, and valid JSON that is not
    // an object.
    for (const std::optional<std::string>& start : {std::optional<std::string>(before),
                                                    std::optional<std::string>(),
                                                    std::optional<std::string>("{\"unfinished"),
                                                    std::optional<std::string>("[1]")}) {
        const auto after = preferences_after(start);
        EXPECT_EQ(after["policy"]["url_blocklist"], json::Value::array({"*"}));
        EXPECT_EQ(after["policy"]["url_allowlist"], json::Value::array({"http://*", "https://*", "data:*", "blob:*"}));
        EXPECT_EQ(after["external_protocol_dialog"]["show_always_open_checkbox"], false);
        // The outer key may be missing after three of the starts, so it is looked for before it is
        // indexed.
        EXPECT_FALSE(after.contains("protocol_handler") &&
                     after["protocol_handler"].contains("allowed_origin_protocol_pairs"));
        if (start == before) {
            EXPECT_EQ(after["browser"]["window_placement"]["left"], 10);
            EXPECT_EQ(after["policy"]["other"], 1);
            EXPECT_EQ(after["protocol_handler"]["x"], 2);
        }
    }
}

}  // namespace
}  // namespace tw::shell::chromium
