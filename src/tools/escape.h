#pragma once

#include <string>

#include "platform/path.h"

/// A hostile path as a tool's message shows it: in double quotes, with nothing in it that cannot be seen.
namespace tw::tools {

/// As `utf8::quoted`, and single quotes get a backslash too.
std::string escaped_path(const Path& path);

}  // namespace tw::tools
