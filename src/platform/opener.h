#pragma once

#include <functional>
#include <string_view>

#include "base/result.h"

namespace tw::platform {

/// Told of a target that the opener could not open, once that is known: on Linux only when `xdg-open` has ended, on
/// a thread of its own. Not told when this process ends first.
using OpenFailed = std::function<void(const Error&)>;

/// Shows a web address, or a file or folder given by its absolute path, in the user's program for it. `target` is
/// passed as one argument and never meets a shell; whether it should be opened at all is for the caller to decide.
/// What fails at once is returned; what fails later goes to `on_failure`.
Result<void> open_externally(std::string_view target, OpenFailed on_failure = {});

}  // namespace tw::platform
