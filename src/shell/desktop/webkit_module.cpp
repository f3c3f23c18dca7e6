// The WebKitGTK window's module: this function is all that it exports.

#include "shell/desktop/webkit_module.h"

#include <type_traits>
#include <utility>

#include "shell/gtk/window.h"

extern "C" [[gnu::visibility("default")]] void tw_open_webkit_window(
    tw::shell::WindowOptions* options, tw::Result<std::unique_ptr<tw::shell::Window>>* window) {
    *window = tw::shell::gtk::open_webkit_window(std::move(*options));
}

static_assert(std::is_same_v<decltype(&tw_open_webkit_window), tw::shell::desktop::OpenWebKitWindow>);
