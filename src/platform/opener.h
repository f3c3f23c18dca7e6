#pragma once

#include <string_view>

#include "base/result.h"

namespace tw::platform {

/// Shows a web address, or a file or folder given by its absolute path, in the user's program for it. `target` is
/// passed as one argument and never meets a shell; whether it should be opened at all is for the caller to decide.
Result<void> open_externally(std::string_view target);

}  // namespace tw::platform
