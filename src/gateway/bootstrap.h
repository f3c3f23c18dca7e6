#pragma once

#include "base/result.h"
#include "gateway/config_file.h"

/// Bringing `chat.json` into being, or up to date, at start-up. Each step reports on standard error.
namespace tw::gateway {

/// Moves "vavorodo.json" of an earlier release to the new name. The old file goes only once its copy is verified; until
/// then each start tries again, also over the configuration that start-up has written meanwhile.
void migrate_legacy_user_config(const ConfigFile& config);

/// Writes a minimal configuration on the first run, which alone can fail; later it migrates older forms.
Result<void> bootstrap_gateway_config(ConfigFile& config);

/// Says whether the file reads and parses; changes nothing.
void check_chat_json(const ConfigFile& config);

}  // namespace tw::gateway
