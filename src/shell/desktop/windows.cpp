#include "shell/chromium/window.h"
#include "shell/window.h"

namespace tw::shell {

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    return chromium::open_browser_window(std::move(options));
}

}  // namespace tw::shell
