#include "shell/leaving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tw::shell {
namespace {

/// Options whose rule for links lets nothing stay, and that keep what reaches the user's browser.
struct Recorded {
    std::vector<std::string> asked;
    std::vector<std::string> opened;
    WindowOptions options;

    Recorded() {
        options.start_url = "tidewell://localhost/index.html";
        options.on_navigation = [this](const std::string& from, const std::string& to) {
            asked.push_back(from + " → " + to);
            return false;
        };
        options.on_new_window = [this](const std::string& url) { opened.push_back(url); };
    }
};

TEST(Leaving, OnlyWhatThePageAskedForIsHeldToTheRuleForLinks) {
    Recorded window;
    const std::string chat = "http://127.0.0.1:28789/chat";
    EXPECT_TRUE(follows(window.options, {.from = chat, .to = "https://example.org/"}));
    EXPECT_FALSE(follows(window.options, {.from = chat, .to = "https://example.org/", .asked_by_page = true}));
    EXPECT_THAT(window.asked, testing::ElementsAre(chat + " → https://example.org/"));

    // A dropped file, from whomever.
    for (const bool asked_by_page : {false, true}) {
        EXPECT_FALSE(
            follows(window.options, {.from = chat, .to = "file:///etc/passwd", .asked_by_page = asked_by_page}));
    }
    EXPECT_EQ(window.asked.size(), 1);

    window.options.on_navigation = nullptr;
    EXPECT_TRUE(follows(window.options, {.from = chat, .to = "https://example.org/", .asked_by_page = true}));
}

TEST(Leaving, OnlyAWindowThatAGestureOpenedReachesTheBrowser) {
    Recorded window;
    open_new_window(window.options, "https://example.org/scripted", false);
    open_new_window(window.options, "https://example.org/clicked", true);
    EXPECT_THAT(window.opened, testing::ElementsAre("https://example.org/clicked"));
}

TEST(Leaving, OnlyTheWebUiDownloads) {
    Recorded window;
    for (const auto& [start, page, allowed] : {
             std::tuple{"tidewell://localhost/index.html", "tidewell://localhost/index.html#files", true},
             {"tidewell://localhost/index.html", "tidewell://localhost/", true},
             {"http://localhost:1420/", "http://localhost:1420/files", true},
             {"tidewell://localhost/index.html", "tidewell://localhost.example/index.html", false},
             {"tidewell://localhost/index.html", "tidewell://localhost", false},
             {"tidewell://localhost/index.html", "http://127.0.0.1:28789/", false},
             {"tidewell://localhost/index.html", "", false},
             {"about:blank", "about:blank", false},
         }) {
        window.options.start_url = start;
        EXPECT_EQ(may_download(window.options, page), allowed) << start << ", " << page;
    }
}

}  // namespace
}  // namespace tw::shell
