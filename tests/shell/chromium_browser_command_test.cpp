/*
 * Checks the command line and environment that browser_command builds from the window's options
 * and a flag that says whether the user is root. Each test builds its commands afresh and only
 * reads them, so no browser starts. Arguments are looked for one by one, which leaves their order
 * free and lets others stand beside them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/chromium/browser_command.h"

namespace tw::shell::chromium {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

WindowOptions options(bool automation) {
    return {.title = "Tidewell", .width = 1200, .height = 820, .data_dir = "/data/webview", .automation = automation};
}

TEST(ChromiumBrowserCommand, OpensAnAppWindowOnAProfileOfItsOwn) {
    const auto command = browser_command("/usr/bin/chromium", options(false), false);
    EXPECT_EQ(command.program, "/usr/bin/chromium");
    const auto& args = command.args;
    // The expected folder is joined through Path, as a fixed string would tie the test to one
    // platform's separator.
    const auto profile = to_text(Path("/data/webview") / "chromium");
    EXPECT_THAT(args, Contains("--user-data-dir=" + profile));
    EXPECT_THAT(args, Contains("--window-size=1200,820"));
    for (const auto* quiet : {"--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--no-first-run",
                              "--no-default-browser-check"}) {
        EXPECT_THAT(args, Contains(quiet));
    }
    EXPECT_EQ(command.env.at("BREAKPAD_DUMP_LOCATION"), to_text(Path("/data/webview") / "chromium" / "Crash Reports"));
}

TEST(ChromiumBrowserCommand, OpensADebuggingPortOnlyForAutomation) {
    // Looks for a part of an argument, so a debugging switch with another port number would be
    // found too.
    const auto opens_port = [](const platform::BrowserCommand& command) {
        return std::ranges::any_of(command.args,
                                   [](const auto& arg) { return arg.find("remote-debugging") != std::string::npos; });
    };
    EXPECT_FALSE(opens_port(browser_command("chromium", options(false), false)));
    // Port 0 lets the browser pick a free port itself.
    EXPECT_THAT(browser_command("chromium", options(true), false).args, Contains("--remote-debugging-port=0"));
}

TEST(ChromiumBrowserCommand, LeavesTheSandboxOutOnlyForRoot) {
    EXPECT_THAT(browser_command("chromium", options(false), false).args, Not(Contains("--no-sandbox")));
    EXPECT_THAT(browser_command("chromium", options(false), true).args, Contains("--no-sandbox"));
}

TEST(ChromiumBrowserCommand, OpensOnTheWebUisSiteAtAPortThatBrowsersRefuse) {
    // Browsers block port 1, so no local server can answer in the site's place.
    EXPECT_THAT(browser_command("chromium", options(false), false).args,
                Contains("--app=https://tidewell.localhost:1/"));
}

}  // namespace
}  // namespace tw::shell::chromium
