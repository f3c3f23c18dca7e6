#pragma once

#include <stop_token>
#include <string_view>

#include "base/result.h"

namespace tw::updater {

/// Runs a verified Windows installer, a program or an MSI package, in passive mode: it shows progress and asks nothing.
/// Succeeds only when the installer says so. A stop ends the wait, never the installer. On Linux this is an error.
Result<void> run_installer(std::string_view package, const std::stop_token& stop);

}  // namespace tw::updater
