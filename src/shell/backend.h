#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/system.h"

namespace tw::shell {

/// What draws the window.
enum class Backend { WebKit, Chromium };

/// On Linux `TIDEWELL_WINDOW` chooses: "webkit", also when it is unset or empty, or "chromium". Windows has only the
/// browser. Any other value is an error.
Result<Backend> window_backend(platform::System system = platform::kSystem);

/// Where the web UI's documents come from in the window of `backend`.
std::string_view web_ui_origin(Backend backend);

}  // namespace tw::shell
