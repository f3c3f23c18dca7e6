#pragma once

#include <memory>

#include "base/result.h"
#include "shell/window.h"

namespace tw::shell::gtk {

/// The window on WebKitGTK. Fails when there is no display.
Result<std::unique_ptr<Window>> open_webkit_window(WindowOptions options);

}  // namespace tw::shell::gtk
