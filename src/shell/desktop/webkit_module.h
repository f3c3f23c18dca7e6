#pragma once

#include <memory>

#include "base/result.h"
#include "shell/window.h"

/// On Linux the WebKitGTK window is a module beside the program, loaded only when it is the window chosen: its
/// libraries take longer to load than the rest of a start, and the browser's window needs none of them.
namespace tw::shell::desktop {

inline constexpr const char* kWebKitModule = "tidewell-webkit.so";

/// The module's function that opens the window as `gtk::open_webkit_window` does.
inline constexpr const char* kOpenWebKitWindow = "tw_open_webkit_window";
using OpenWebKitWindow = void (*)(WindowOptions* options, Result<std::unique_ptr<Window>>* window);

/// And the one that shows an error as `gtk::show_error_dialog` does.
inline constexpr const char* kShowErrorDialog = "tw_show_error_dialog";
using ShowErrorDialog = void (*)(const char* heading, const char* detail);

}  // namespace tw::shell::desktop
