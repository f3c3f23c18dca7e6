#include "app/permissions.h"
#include "app/test_app.h"
#include "base/json.h"
#include "platform/environment.h"
#include "support/results.h"

namespace tw::app {
namespace {

using test::must;
using testing::HasSubstr;
using testing::Not;

TEST(MainWindow, KeepsTheFirstAddressOfTheWebUiAndNoOther) {
    TestApp app;
    must(app.state.window.create({.start_url = "about:blank"}, app.window_factory()));
    const std::string web_ui(web_ui_origin());
    for (const auto& url : {std::string("http://localhost:28789/"),
                            web_ui + ".example/",
                            web_ui + "/index.html",
                            web_ui + "/index.html#secrets"}) {
        app.window_options.on_page_load(url);
    }
    EXPECT_EQ(app.state.window.dashboard_url(), web_ui + "/index.html");
    EXPECT_THAT(app.home.log(), HasSubstr("ignoring non-dashboard URL = http://localhost:28789/"));
}

// A later start may hand over while the window is still being made.
TEST(MainWindow, ComesForwardOnceItHasBeenMadeWhenAskedBefore) {
    TestApp app;
    app.state.window.present_once_open();
    EXPECT_EQ(app.window.lock()->presented, 0);
    must(app.state.window.create({.start_url = "about:blank"}, app.window_factory()));
    EXPECT_EQ(app.window.lock()->presented, 1);
    app.state.window.present_once_open();
    EXPECT_EQ(app.window.lock()->presented, 2);
}

TEST(MainWindow, InTheBrowsersWindowTheWebUiHasItsOwnOrigin) {
    TestApp app;
    platform::set_env("TIDEWELL_WINDOW", "chromium");
    must(app.state.window.create({.start_url = "about:blank"}, app.window_factory()));
    app.window_options.on_page_load("tidewell://localhost/index.html");
    app.window_options.on_page_load("https://tidewell.localhost/index.html");
    EXPECT_EQ(app.state.window.dashboard_url(), "https://tidewell.localhost/index.html");
}

TEST(MainWindow, LinksFromTheChatPageToOtherSitesGoToTheBrowser) {
    for (const auto& [from, to, stays] : {
             std::tuple{"http://127.0.0.1:28789/chat", "https://example.org/", false},
             {"http://localhost:28789/chat", "http://127.0.0.1:8080/", false},
             {"http://127.0.0.1:28789/chat", "http://127.0.0.1:28789/chat?session=2", true},
             {"http://127.0.0.1:28789/chat", "http://localhost:28789/", true},
             {"http://127.0.0.1:28789/chat", "tidewell://localhost/index.html", true},
             {"http://127.0.0.1:28789/chat", "mailto:someone@example.org", true},
             {"tidewell://localhost/index.html", "https://example.org/", true},
             {"tidewell://localhost/index.html", "http://127.0.0.1:28789/", true},
             {"", "https://example.org/", true},
             // Two readers may find different hosts in these, so neither is trusted.
             {"http://127.0.0.1:28789/chat", "http://user@127.0.0.1:28789/", false},
             {"http://127.0.0.1:28789/chat", "HTTP://127.0.0.1:28789\\@example.org/", false},
             {"tidewell://localhost/index.html", "https://user:pass@127.0.0.1:28789/", false},
         }) {
        EXPECT_EQ(stays_in_window(from, to), stays) << from << " → " << to;
    }
}

TEST(ShellCommands, APageRunsNothingButTheLauncherWithAPort) {
    TestApp app;
    for (const auto* payload : {
             R"({"program":"sh","args":["--gateway-port","28789"]})",
             R"({"program":"../tidewell-launcher","args":["--gateway-port","28789"]})",
             R"({"program":"tidewell-launcher","args":[]})",
             R"({"program":"tidewell-launcher","args":["--gateway-port","999"]})",
             R"({"program":"tidewell-launcher","args":["--gateway-port","123456"]})",
             R"({"program":"tidewell-launcher","args":["--gateway-port","28789","--bind"]})",
         }) {
        EXPECT_THAT(app.call("shell.execute", payload), HasSubstr("not allowed on the configured shell scope"));
    }
    EXPECT_THAT(app.call("shell.execute", R"({"program":"tidewell-launcher","args":["--gateway-port","28789"]})"),
                Not(HasSubstr("not allowed")));
}

TEST(ShellCommands, TheChatPageCannotUseTheClipboardOrEndTheProcess) {
    TestApp app;
    for (const auto* command : {"clipboard.write_text", "process.exit", "process.restart", "shell.execute"}) {
        EXPECT_THAT(app.call(command, "{}", "http://127.0.0.1:28789"), HasSubstr("not allowed by ACL"));
    }
}

TEST(ShellCommands, AnEventOfTheChatPageIsNotMeantForTheWebUi) {
    TestApp app;
    must(app.state.window.create({}, app.window_factory()));
    for (const auto* command : {"event.emit", "event.emit_to"}) {
        app.call(command,
                 R"({"target":"main","event":"tw:files-dropped","caller":"tidewell://localhost"})",
                 "http://127.0.0.1:28789");
        EXPECT_THAT(std::exchange(app.window.lock()->audience, {}), testing::ElementsAre("http://127.0.0.1:28789"));
    }
}

TEST(FirstRunReport, AsksForASignInUntilThereIsAKeyThatTheCloudHasNotRejected) {
    TestApp app;
    const auto report = [&] { return must(json::parse_json_value(app.call("first_run_report"))); };
    EXPECT_EQ(report()["needs_nimbra_login"], true);

    app.home.write("roaming/Tidewell/chat.json", R"({"models":{"providers":{"nimbra":{"apiKey":"k","baseUrl":"u"}}}})");
    EXPECT_EQ(report()["needs_nimbra_login"], false);
    EXPECT_EQ(report()["nimbra_provider_endpoint"], "u");

    app.state.needs_nimbra_login = true;
    EXPECT_EQ(report()["needs_nimbra_login"], true);
}

}  // namespace
}  // namespace tw::app
