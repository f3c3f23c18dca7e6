#pragma once

#include <string_view>

#include "platform/path.h"
#include "updater/updater.h"

namespace tw::updater {

/// Saves a verified Debian package of `version` in `folder`, which only the user may open, and says how to install it.
/// Any other kind of file is refused before it is saved.
Result<KeptPackage> keep_debian_package(std::string_view package, std::string_view version, const Path& folder);

}  // namespace tw::updater
