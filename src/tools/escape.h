#pragma once

#include <string>
#include <string_view>

#include "platform/path.h"

/// Hostile text as a tool's message shows it: in double quotes, with nothing in it that cannot be seen.
namespace tw::tools {

/// Backslashes and double quotes get a backslash; what is not printable, and a combining mark, becomes \n or \u{301}.
std::string escaped_text(std::string_view text);

/// The same, and single quotes get a backslash too.
std::string escaped_path(const Path& path);

}  // namespace tw::tools
