#pragma once

#include <string>

namespace tw::shell::gtk {

/// A modal message box for an error, shown until the user closes it. Nothing without a display.
void show_error_dialog(const std::string& title, const std::string& text);

}  // namespace tw::shell::gtk
