// Links that the system's opener cannot open, told to the page whenever that becomes known.

#include <filesystem>

#include "app/test_app.h"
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
    app.window_options.on_new_window("https://velmora.example/help");
    EXPECT_TRUE(told("Could not open https://velmora.example/help: xdg-open: No such file or directory (os error 2)"));

    // One that starts, and fails later.
    const auto opener = app.home.write("bin/xdg-open", "#!/bin/sh\nexit 2\n");
    std::filesystem::permissions(opener, std::filesystem::perms(0755));
    platform::set_env("PATH", to_text(opener.parent_path()));
    app.window_options.on_new_window("mailto:support@velmora.example");
    EXPECT_TRUE(eventually([&] {
        return told("Could not open mailto:support@velmora.example: it does not exist (xdg-open exit code 2)");
    }));
}

}  // namespace
}  // namespace tw::app
