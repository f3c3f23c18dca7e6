#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

/// How Windows writes command lines and paths. Plain text rules, so that they are tested on every system.
namespace tw::platform {

/// The one text from which a Windows program recovers exactly `args`; with `verbatim`, they are only joined by spaces.
/// A batch file is refused any argument that `cmd`, which runs it, would read as more than text.
Result<std::string> windows_command_line(std::string_view program,
                                         const std::vector<std::string>& args,
                                         bool verbatim = false);

/// A path from the system in its everyday form: `\\?\C:\a` is `C:\a`, and `\\?\UNC\host\a` is `\\host\a`.
std::string without_verbatim_prefix(std::string_view path);

/// Whether `path` names its drive or its host. `C:a` and `\a` do not: they depend on the working directory.
bool is_windows_absolute(std::string_view path);

}  // namespace tw::platform
