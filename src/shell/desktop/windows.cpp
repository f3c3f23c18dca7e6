/*
 * Opens the window in the browser without asking for a backend, and shows errors in a message box,
 * heading and detail joined by a blank line.
 */
#include <fmt/core.h>

#include "base/product.h"
#include "platform/message_box.h"
#include "shell/chromium/window.h"
#include "shell/window.h"

namespace tw::shell {

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    return chromium::open_browser_window(std::move(options));
}

void show_error_dialog(std::string_view heading, std::string_view detail) {
    platform::show_error_message(product::kName, fmt::format("{}\n\n{}", heading, detail));
}

}  // namespace tw::shell
