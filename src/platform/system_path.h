#pragma once

#include "platform/path.h"

namespace tw::platform {

/// `path` as the system's calls take it: on Windows an absolute path has the `\\?\` form, which lifts the limit of 260
/// characters; elsewhere it is `path` itself. Only for calls: never shown, never given back.
Path system_form(const Path& path);

}  // namespace tw::platform
