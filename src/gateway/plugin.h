#pragma once

#include "base/result.h"
#include "platform/path.h"

namespace tw::gateway {

enum class PluginInstallOutcome { InstalledFresh, NoChange, SourceMissing };

/// Copies the shipped plugin into the gateway's extensions folder, unless its marker there says that exactly these
/// files were installed last time.
Result<PluginInstallOutcome> install_gateway_plugin(const Path& resources);

}  // namespace tw::gateway
