#include <utility>

#include "platform/path.h"
#include "platform/shared_library.h"
#include "platform/system.h"
#include "shell/backend.h"
#include "shell/chromium/window.h"
#include "shell/desktop/webkit_module.h"
#include "shell/window.h"

namespace tw::shell {

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    TW_TRY(const auto backend, window_backend());
    if (backend == Backend::Chromium) return chromium::open_browser_window(std::move(options));

    TW_TRY(const auto program, platform::current_executable());
    const auto module = to_text(program.parent_path() / desktop::kWebKitModule);
    desktop::OpenWebKitWindow open = nullptr;
    TW_CHECK(context(platform::bind_symbol(open, module.c_str(), desktop::kOpenWebKitWindow),
                     "the WebKitGTK window could not be loaded"));
    Result<std::unique_ptr<Window>> window = fail("the WebKitGTK window opened nothing");
    open(&options, &window);
    return window;
}

}  // namespace tw::shell
