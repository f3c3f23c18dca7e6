#include <string>
#include <utility>

#include "platform/path.h"
#include "platform/shared_library.h"
#include "platform/system.h"
#include "shell/backend.h"
#include "shell/chromium/window.h"
#include "shell/desktop/webkit_module.h"
#include "shell/window.h"

namespace tw::shell {

namespace {

/// A function of the WebKitGTK window's module, which is loaded at the first call.
template <class Function>
Result<Function> module_function(const char* name) {
    TW_TRY(const auto program, platform::current_executable());
    const auto module = to_text(program.parent_path() / desktop::kWebKitModule);
    Function function = nullptr;
    TW_CHECK(platform::bind_symbol(function, module.c_str(), name));
    return function;
}

}  // namespace

Result<std::unique_ptr<Window>> open_window(WindowOptions options) {
    TW_TRY(const auto backend, window_backend());
    if (backend == Backend::Chromium) return chromium::open_browser_window(std::move(options));

    TW_TRY(const auto open,
           context(module_function<desktop::OpenWebKitWindow>(desktop::kOpenWebKitWindow),
                   "the WebKitGTK window could not be loaded"));
    Result<std::unique_ptr<Window>> window = fail("the WebKitGTK window opened nothing");
    open(&options, &window);
    return window;
}

// GTK's, whichever backend draws the window, since the browser has no dialog of its own before it runs.
void show_error_dialog(std::string_view heading, std::string_view detail) {
    if (const auto show = module_function<desktop::ShowErrorDialog>(desktop::kShowErrorDialog)) {
        (*show)(std::string(heading).c_str(), std::string(detail).c_str());
    }
}

}  // namespace tw::shell
