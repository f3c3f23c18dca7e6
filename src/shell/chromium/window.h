#pragma once

#include <memory>

#include "base/result.h"
#include "shell/window.h"

namespace tw::shell::chromium {

/// The window as a Chromium-family browser in app mode, which it drives over its DevTools pipe: Edge on Windows,
/// Chromium on Linux. Fails when no browser is found, or when it does not come up.
Result<std::unique_ptr<Window>> open_browser_window(WindowOptions options);

}  // namespace tw::shell::chromium
