#pragma once

#include <string_view>

namespace tw::platform {

/// Shows an error to a user who may have no terminal: a message box on Windows. Elsewhere it does nothing, since
/// standard error and the log already carry the text there.
void show_error_message(std::string_view title, std::string_view text);

}  // namespace tw::platform
