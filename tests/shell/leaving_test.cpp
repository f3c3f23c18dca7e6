/*
 * Checks how Leaving decides what becomes of a navigation, a new window or a download. The verdict
 * depends on who asked, on the scheme of the address and on the window's own rule for links; what
 * leaves for the user's browser also needs a recent gesture, which it uses up. Recorded supplies
 * the options and collects what the callbacks are given. Most timed tests pass moments of their
 * own, so nothing has to sleep.
 */
#include "shell/leaving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tw::shell {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kChat = "http://127.0.0.1:28789/chat";

/// Options whose rule for links lets nothing stay, and that keep what reaches the user's browser and the log.
struct Recorded {
    std::vector<std::string> asked;
    std::vector<std::string> opened;
    std::vector<std::string> logged;
    WindowOptions options;
    // A fixed moment to which the tests add offsets.
    Leaving::Moment start{};

    // The callbacks hold this, so a Recorded has to stay where it was made: those of a copy would
    // still write to the first one.
    Recorded() {
        options.start_url = "tidewell://localhost/index.html";
        options.stays_in_window = [this](const std::string& from, const std::string& to) {
            asked.push_back(from + " → " + to);
            return false;
        };
        options.open_in_browser = [this](const std::string& url) { opened.push_back(url); };
        options.on_warning = [this](std::string_view line) { logged.emplace_back(line); };
    }
};

TEST(Leaving, OnlyWhatThePageAskedForIsHeldToTheRuleForLinks) {
    Recorded window;
    Leaving leaving(window.options);
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "https://example.org/"}), Verdict::follow);
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "https://example.org/", .asked_by_page = true}), Verdict::stay);
    // The rule was asked once only, since the first navigation did not come from the page.
    EXPECT_THAT(window.asked, ElementsAre(kChat + " → https://example.org/"));

    // A dropped file, from whomever; and one that the page asked for ends on the failure page.
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "file:///etc/passwd"}), Verdict::stay);
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "file:///etc/passwd", .asked_by_page = true}), Verdict::fail);
    // Still one question: file addresses are decided before the rule is reached.
    EXPECT_EQ(window.asked.size(), 1);

    // Without a rule, what the page asks for is followed.
    window.options.stays_in_window = nullptr;
    EXPECT_EQ(Leaving(window.options).follows({.from = kChat, .to = "https://example.org/", .asked_by_page = true}),
              Verdict::follow);
}

TEST(Leaving, APageThatAsksForAnAddressOutsideTheWebEndsOnTheFailurePage) {
    Recorded window;
    Leaving leaving(window.options);
    // One scheme is in capitals, as schemes ignore case, and the last address only begins like the
    // window's own scheme.
    for (const auto* url : {"data:text/html,<p>Hi",
                            "DATA:text/html,x",
                            "blob:http://127.0.0.1:28789/1",
                            "about:blank",
                            "chrome-error://chromewebdata/",
                            "ftp://example.org/",
                            "tidewell-other://x"}) {
        EXPECT_EQ(leaving.follows({.from = kChat, .to = url, .asked_by_page = true}), Verdict::fail) << url;
        EXPECT_EQ(leaving.follows({.from = kChat, .to = url}), Verdict::follow) << url;
    }
    // The window's own start address goes through the rule for links, which lets nothing stay
    // here, so it does not end on the failure page.
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "tidewell://localhost/index.html", .asked_by_page = true}),
              Verdict::stay);
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "javascript:void 0", .asked_by_page = true}), Verdict::follow);
    EXPECT_TRUE(leaving.may_show("HTTPS://example.org/"));
    EXPECT_FALSE(leaving.may_show("data:,x"));
}

TEST(Leaving, OnlyAWindowThatAGestureOpenedReachesTheBrowser) {
    Recorded window;
    Leaving leaving(window.options);
    leaving.gestured(window.start);
    // The dropped window must not use up the gesture, or the clicked one 10 ms later would not
    // open.
    leaving.open_new_window("https://example.org/scripted", false, window.start);
    leaving.open_new_window("https://example.org/clicked", true, window.start + 10ms);
    EXPECT_THAT(window.opened, ElementsAre("https://example.org/clicked"));
}

TEST(Leaving, SomethingLeavesOnlyShortlyAfterAGestureAndOnceForEach) {
    Recorded window;
    // A gesture counts for one second here.
    Leaving leaving(window.options, 1s);
    const auto at = [&](Duration offset) { return window.start + offset; };

    // No gesture at all, and a navigation that would leave stays.
    leaving.open_new_window("https://example.org/before", true, at(0ms));
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "https://example.org/n", .asked_by_page = true}, at(1ms)),
              Verdict::stay);

    // The first of the six windows uses up this gesture, so the other five and the mailto link
    // after them are dropped.
    leaving.gestured(at(2s));
    for (int i = 0; i < 6; ++i)
        leaving.open_new_window(fmt::format("https://example.org/{}", i), true, at(2s + 1ms));
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "mailto:a@example.org", .asked_by_page = true}, at(2s + 2ms)),
              Verdict::stay);

    // Too late for the next gesture.
    leaving.gestured(at(4s));
    // This is 1001 ms after the gesture at 4s, just past the limit.
    leaving.open_new_window("https://example.org/late", true, at(5s + 1ms));
    leaving.gestured(at(6s));
    // Exactly one second after the gesture still counts, so this mailto link does reach the
    // browser.
    EXPECT_EQ(leaving.follows({.from = kChat, .to = "mailto:a@example.org", .asked_by_page = true}, at(7s)),
              Verdict::stay);
    EXPECT_THAT(window.opened, ElementsAre("https://example.org/0", "mailto:a@example.org"));
}

TEST(Leaving, TheLogSaysOnceForEachBurstOfDrops) {
    Recorded window;
    Leaving leaving(window.options, 1s);
    // The drops are 50 ms apart and the last comes at 950 ms, so all twenty fall into one burst.
    for (int i = 0; i < 20; ++i) {
        leaving.open_new_window("https://example.org/secret?key=1", false, window.start + i * 50ms);
    }
    ASSERT_EQ(window.logged.size(), 1);
    // The space after the host shows that the line stops at the origin; the path and query, which
    // may hold a key, stay out of the log.
    EXPECT_THAT(window.logged[0], testing::HasSubstr("https://example.org "));
    EXPECT_THAT(window.logged[0], testing::Not(testing::HasSubstr("secret")));

    // A pause longer than the window begins another; so does a gesture.
    leaving.open_new_window("https://example.org/", false, window.start + 3s);
    leaving.gestured(window.start + 3s + 10ms);
    leaving.open_new_window("https://example.org/", true, window.start + 3s + 20ms);
    leaving.open_new_window("data:text/html,x", true, window.start + 3s + 30ms);
    // One line is for the first burst, one for the drop at 3s, and one for the data: address,
    // which follows a new gesture. The window at 3s + 20ms was opened and logs nothing.
    EXPECT_EQ(window.logged.size(), 3);
    EXPECT_THAT(window.logged[2], testing::HasSubstr("an address of data:"));
    EXPECT_THAT(window.opened, ElementsAre("https://example.org/"));
}

TEST(Leaving, TheGestureScriptCountsOnlyTheUsersInput) {
    const auto script = gesture_script("tell();");
    // Browsers set isTrusted to false on events that a script dispatches, so a page cannot make up
    // a gesture.
    EXPECT_THAT(script, testing::HasSubstr("event.isTrusted"));
    EXPECT_THAT(script, testing::HasSubstr("tell();"));
    // The placeholder must have been replaced by the call that was passed in.
    EXPECT_THAT(script, testing::Not(testing::HasSubstr("{tell}")));
}

TEST(Leaving, OnlyTheWebUiDownloads) {
    Recorded window;
    // A page has to share the start address up to the slash after the host. Without that slash,
    // localhost.example would pass as localhost. An empty page is refused, and so is about:blank
    // even when it equals the start address.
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
        EXPECT_EQ(Leaving(window.options).may_download(page), allowed) << start << ", " << page;
    }
}

}  // namespace
}  // namespace tw::shell
