#include "platform/message_box.h"
#include "shell/chromium/window.h"
#include "shell/window.h"

namespace tw::shell {

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    return chromium::open_browser_window(std::move(options));
}

void show_error_dialog(std::string_view title, std::string_view text) {
    platform::show_error_message(title, text);
}

}  // namespace tw::shell
