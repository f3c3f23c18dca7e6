#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cloud/tier.h"
#include "gateway/config_file.h"
#include "gateway/document.h"

namespace tw::gateway {

enum class ApiKeySource { Env, SystemVavoRodo, Existing, None, LoginRequired };

/// The enumerator's name, for messages.
std::string_view key_source_name(ApiKeySource source);

struct NimbraProviderOutcome {
    std::string provider_id{kProviderId};
    std::string endpoint;
    bool configured = false;  ///< Whether the entry holds a key, or a reference to one, that the gateway can use.
    ApiKeySource key_source = ApiKeySource::None;
};

/// Creates or refreshes `models.providers.nimbra`; writes nothing when there is no key anywhere. While the tier is not
/// known (empty), the entry gets the models that every tier has and loses none.
Result<NimbraProviderOutcome> ensure_nimbra_provider_config_for_tier(ConfigFile& config,
                                                                     std::optional<cloud::Tier> tier);

}  // namespace tw::gateway
