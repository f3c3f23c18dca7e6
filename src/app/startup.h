#pragma once

#include "app/app_state.h"
#include "base/result.h"
#include "shell/window.h"

namespace tw::app {

/// What start-up needs to open the main window.
struct WindowRequest {
    WindowFactory open;
    std::function<void(shell::PageCall)> on_call;
    bool automation = false;
};

/// Brings every feature up, in order, on the main thread. No command runs meanwhile. A step that fails says so and
/// start-up goes on, unless the application could not work without it: that is the error.
Result<void> setup_app(AppState& state, const WindowRequest& window);

}  // namespace tw::app
