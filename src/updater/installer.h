#pragma once

#include <stop_token>
#include <string_view>

#include "base/result.h"

namespace tw::updater {

/// Saves a verified MSI package in a fresh owner-only folder and installs it with the system's msiexec in passive mode,
/// which shows progress and asks nothing. Succeeds only when msiexec says so; its failures keep their meaning, and
/// name msiexec's log, which stays beside the package. Any other kind of file is refused before anything runs. A stop
/// ends the wait, never the installer. On Linux this is an error.
Result<void> run_installer(std::string_view package, const std::stop_token& stop);

}  // namespace tw::updater
