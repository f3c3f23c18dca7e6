#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path.h"

/// A hostile path as a tool's message shows it: in double quotes, with nothing in it that cannot be seen.
namespace tw::tools {

/// As `utf8::quoted`, and single quotes get a backslash too.
std::string escaped_path(const Path& path);

/// As `utf8::quoted`, without the quotes.
std::string escaped(std::string_view text);

/// Outside input as a message echoes it: escaped, and cut after `most_bytes` with "…", since it may run to megabytes.
std::string shown_input(std::string_view text, std::size_t most_bytes = 200);

}  // namespace tw::tools
