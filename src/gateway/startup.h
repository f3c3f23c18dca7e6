#pragma once

#include <optional>

#include "base/result.h"
#include "cloud/tier.h"
#include "gateway/config_file.h"
#include "gateway/supervisor.h"

/// The gateway's share of the application's start-up, in the order of use.
namespace tw::gateway {

/// Installs the plugin, readies `chat.json` and publishes a stored key. True when the provider has a key. Start-up
/// cannot go on after a failure.
Result<bool> prepare_gateway(ConfigFile& config, const Path& resources);

/// Fits the provider's models and the default model to the tier, which is empty when the cloud has not told it. Then
/// only a missing default model is filled in, with the free tier's.
void configure_for_tier(ConfigFile& config, std::optional<cloud::Tier> tier);

/// Starts the gateway and waits for it, or leaves that until after sign-in when the provider has no key.
void start_or_defer_gateway(Supervisor& supervisor, bool provider_configured);

}  // namespace tw::gateway
