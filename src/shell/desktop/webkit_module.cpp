// The WebKitGTK window's module: these two functions are all that it exports.

#include "shell/desktop/webkit_module.h"

#include <type_traits>
#include <utility>

#include "shell/gtk/error_dialog.h"
#include "shell/gtk/window.h"

// Moves the caller's options out, so they are spent afterwards, and overwrites the failure that
// `open_window` puts in `*window` beforehand.
extern "C" [[gnu::visibility("default")]] void tw_open_webkit_window(
    tw::shell::WindowOptions* options, tw::Result<std::unique_ptr<tw::shell::Window>>* window) {
    *window = tw::shell::gtk::open_webkit_window(std::move(*options));
}

extern "C" [[gnu::visibility("default")]] void tw_show_error_dialog(const char* heading, const char* detail) {
    tw::shell::gtk::show_error_dialog(heading, detail);
}

// Callers find these functions by name at run time, where no signature is checked; a mismatch with
// the header's pointer types stops the build here.
static_assert(std::is_same_v<decltype(&tw_open_webkit_window), tw::shell::desktop::OpenWebKitWindow>);
static_assert(std::is_same_v<decltype(&tw_show_error_dialog), tw::shell::desktop::ShowErrorDialog>);
