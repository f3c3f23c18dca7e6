#pragma once

#include <string_view>

namespace tw::platform {

/// Shows an error to a user who may have no terminal, in a message box, until they close it. Windows only: on Linux
/// the dialog is GTK's, which only the window's module links (`shell::show_error_dialog`).
void show_error_message(std::string_view title, std::string_view text);

}  // namespace tw::platform
