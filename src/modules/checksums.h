#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

namespace tw::modules {

/// Checks every file that "SHA256SUMS" in `folder` lists, and returns their names as written there. A module without
/// that list passes with none.
Result<std::vector<std::string>> verify_sha256sums(const Path& folder);

}  // namespace tw::modules
