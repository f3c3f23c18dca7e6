#pragma once

#include "base/json.h"
#include "cloud/tier.h"

// Upkeep of a provider's `models` array from the built-in line-up. The free tier has four of the twenty models.
namespace tw::gateway {

/// Appends every model of the tier, under its display name.
void seed_tier_models(json::Value& models, cloud::Tier tier);

/// Appends the models of the tier that are missing, each named by its id.
void add_missing_tier_models(json::Value& models, cloud::Tier tier);

void ensure_default_model_entry(json::Value& models);

/// Removes the built-in models that the tier does not offer; the user's own stay.
void prune_off_tier_models(json::Value& models, cloud::Tier tier);

/// Fills in the missing capabilities of built-in models, under every provider. True when it added any.
bool backfill_model_capabilities(json::Value& document);

}  // namespace tw::gateway
