#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/dispatcher.h"
#include "base/guarded.h"
#include "support/temp_home.h"

namespace tw::app {

/// Makes one call and waits for its answer: the result's JSON, or "rejected: " and the error's JSON.
std::string call(Dispatcher& dispatcher,
                 std::string command,
                 std::string payload = "{}",
                 std::string_view origin = web_ui_origin());

/// What has been done to a `TestApp`'s window.
struct WindowRecord {
    std::string url;
    std::string clipboard;
    std::vector<std::string> events;    ///< Each as its name, a space and its payload.
    std::vector<std::string> audience;  ///< The origins that the last event was meant for.
    int presented = 0;                  ///< How often it was brought forward.
};

/// The whole application but its window, in a temporary home. Start-up has not run.
class TestApp {
public:
    TestApp();
    ~TestApp();

    std::string call(std::string command, std::string payload = "{}", std::string_view origin = web_ui_origin());

    /// Gives the application a window that only keeps `window` up to date.
    WindowFactory window_factory();

    test::TempHome home;
    Guarded<WindowRecord> window;
    shell::WindowOptions window_options;  ///< With the callbacks, for a test to act as the window.
    AppState state;
    Dispatcher dispatcher;
};

}  // namespace tw::app
