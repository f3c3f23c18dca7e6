// Links that the system's opener cannot open, told to the page whenever that becomes known.

#include <filesystem>

#include "app/test_app.h"
#include "base/text.h"
#include "platform/environment.h"
#include "support/results.h"

namespace tw::app {
namespace {

using test::eventually;
using test::must;

TEST(MainWindow, ALinkThatCannotBeOpenedIsToldToThePageAtOnceOrWhenItsOpenerEnds) {
    TestApp app;
    must(app.state.window.create({}, app.window_factory()));
    const auto told = [&](std::string_view message) {
        const auto events = app.window.lock()->events;
        return std::ranges::find(events, fmt::format(R"(tw:open-failed {{"message":"{}"}})", message)) != events.end();
    };

    // No opener at all, which is known before the call returns.
    platform::set_env("PATH", to_text(app.home / "nowhere"));
    app.window_options.open_in_browser("https://velmora.example/help");
    EXPECT_TRUE(told("Could not open https://velmora.example/help: xdg-open: No such file or directory (os error 2)"));

    // One that starts, and fails later.
    const auto opener = app.home.write("bin/xdg-open", "#!/bin/sh\nexit 2\n");
    std::filesystem::permissions(opener, std::filesystem::perms(0755));
    platform::set_env("PATH", to_text(opener.parent_path()));
    app.window_options.open_in_browser("mailto:support@velmora.example");
    EXPECT_TRUE(eventually([&] {
        return told("Could not open mailto:support@velmora.example: it does not exist (xdg-open exit code 2)");
    }));
}

TEST(MainWindow, OnlyWebAndMailAddressesReachTheOpenerAlsoWebAddressesThatTidewellCannotRead) {
    TestApp app;
    must(app.state.window.create({}, app.window_factory()));
    const auto opened = app.home / "opened";
    const auto opener =
        app.home.write("bin/xdg-open", fmt::format("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{}'\n", to_text(opened)));
    std::filesystem::permissions(opener, std::filesystem::perms(0755));
    platform::set_env("PATH", to_text(opener.parent_path()));

    for (const auto* url : {"file:///etc/passwd",
                            "javascript:alert(1)",
                            "mailto:",
                            "http://user@127.0.0.1:28789/\nfile:///etc/passwd",
                            "HTTP://user@127.0.0.1:28789/",
                            "https://velmora.example/help",
                            "mailto:support@velmora.example"}) {
        app.window_options.open_in_browser(url);
    }
    const auto lines = [&] {
        auto text = platform::read_if_present(opened);
        return text && *text ? **text : std::string();
    };
    EXPECT_TRUE(eventually([&] { return std::ranges::count(lines(), '\n') == 3; })) << lines();
    const auto text = lines();
    auto seen = split_lines(text);
    std::ranges::sort(seen);
    EXPECT_THAT(seen,
                testing::ElementsAre(
                    "HTTP://user@127.0.0.1:28789/", "https://velmora.example/help", "mailto:support@velmora.example"));
}

}  // namespace
}  // namespace tw::app
