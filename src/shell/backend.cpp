/*
 * Chooses what draws the window from the system and an environment variable, and gives the web
 * UI's origin that belongs to that choice.
 */
#include "shell/backend.h"

#include "base/product.h"
#include "platform/environment.h"

namespace tw::shell {

Result<Backend> window_backend(platform::System system) {
    if (system == platform::System::Windows) return Backend::Chromium;
    // The comparisons below are exact, so "Chromium" with a capital is an error.
    const auto chosen = platform::non_blank_env("TIDEWELL_WINDOW").value_or("webkit");
    if (chosen == "webkit") return Backend::WebKit;
    if (chosen == "chromium") return Backend::Chromium;
    return fail("TIDEWELL_WINDOW={} names no window: it is \"webkit\" (the default) or \"chromium\"", chosen);
}

std::string_view web_ui_origin(Backend backend) {
    return backend == Backend::Chromium ? product::kBrowserWebUiOrigin : product::kWebUiOrigin;
}

}  // namespace tw::shell
