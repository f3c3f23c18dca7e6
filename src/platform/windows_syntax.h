#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

/// How Windows writes command lines, paths and registry values. Plain text rules, so that they are tested on every
/// system.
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

/// Why Windows would not keep `name`, one step of a path, as it stands; nothing when it would. Refused are the names of
/// devices (CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, also with the digits ¹, ² and ³), in any letter case and
/// with any extension; a name that ends with a dot or a space, which Windows drops; and a name that holds a control
/// character or one of < > : " / \ | ? *. The text names the name.
Result<void> check_windows_name(std::string_view name);

/// Whether what `reg query` printed shows a DWORD of 1. Any value written with "0x1" counts, such as 0x10.
bool reg_shows_one(std::string_view output);

/// The first word of the text value `name` in what `reg query` printed, from its line "    name    REG_SZ    value";
/// empty when there is none.
std::string reg_text_value(std::string_view output, std::string_view name);

}  // namespace tw::platform
