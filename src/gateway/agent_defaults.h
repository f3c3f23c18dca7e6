#pragma once

#include "base/result.h"
#include "cloud/tier.h"
#include "gateway/config_file.h"

namespace tw::gateway {

/// Gives the gateway the tier's default model and fallbacks, unless the user chose a model of their own:
/// `model-seed-marker.json` records which primary was ours. True when the model settings changed.
Result<bool> seed_tier_default_model(ConfigFile& config, cloud::Tier tier);

/// As `seed_tier_default_model`, for a tier that is only assumed: a model that is in place stays, whoever chose it.
Result<bool> seed_missing_default_model(ConfigFile& config, cloud::Tier tier);

/// Blanks the primary model, so that the next seeding replaces even a user's choice. A file that is missing or not
/// JSON has no primary, which is no failure.
Result<void> discard_primary_model(ConfigFile& config);

/// Adds the default memory-search settings when there are none. True when it did.
Result<bool> write_memory_search_settings(ConfigFile& config);

}  // namespace tw::gateway
