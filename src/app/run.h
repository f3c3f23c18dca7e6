#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"

namespace tw::app {

/// What the program gives the application of the desktop's own; a test gives its own.
struct Desktop {
    WindowFactory open_window;
    /// Tells the user of a failure that comes before there is a window, and waits until they have read it.
    std::function<void(std::string_view heading, std::string_view detail)> show_error;
};

/// The desktop application, from start to exit. Returns the exit code.
int run(const std::vector<std::string>& args, const Desktop& desktop);

}  // namespace tw::app
