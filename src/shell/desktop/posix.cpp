#include "shell/backend.h"
#include "shell/chromium/window.h"
#include "shell/gtk/window.h"
#include "shell/window.h"

namespace tw::shell {

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    TW_TRY(const auto backend, window_backend());
    if (backend == Backend::Chromium) return chromium::open_browser_window(std::move(options));
    return gtk::open_webkit_window(std::move(options));
}

}  // namespace tw::shell
