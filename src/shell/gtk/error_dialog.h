#pragma once

#include <string>

namespace tw::shell::gtk {

/// A modal message box for an error, titled with the product's name, shown until the user closes it. Nothing without
/// a display.
void show_error_dialog(const std::string& heading, const std::string& detail);

}  // namespace tw::shell::gtk
