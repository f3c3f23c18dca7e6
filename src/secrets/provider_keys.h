#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "secrets/providers.h"
#include "secrets/vault.h"

namespace tw::secrets {

struct ProviderKeyEntry {
    std::string provider_id;
    std::string env_var;
    std::string display_name;
    bool is_set = false;
    std::uint64_t value_len = 0;
    std::optional<std::string> base_url;
    std::string created_at;  ///< Empty while no key is set.

    static constexpr auto kJson = json::record("ProviderKeyEntry",
                                               json::field("provider_id", &ProviderKeyEntry::provider_id),
                                               json::field("env_var", &ProviderKeyEntry::env_var),
                                               json::field("display_name", &ProviderKeyEntry::display_name),
                                               json::field("is_set", &ProviderKeyEntry::is_set),
                                               json::field("value_len", &ProviderKeyEntry::value_len),
                                               json::field("base_url", &ProviderKeyEntry::base_url),
                                               json::field("created_at", &ProviderKeyEntry::created_at));
};

struct ProviderKeySummary {
    std::string provider_id;
    std::string env_var;
    ProviderKeyEntry summary;

    static constexpr auto kJson = json::record("ProviderKeySummary",
                                               json::field("provider_id", &ProviderKeySummary::provider_id),
                                               json::field("env_var", &ProviderKeySummary::env_var),
                                               json::field("summary", &ProviderKeySummary::summary));
};

/// The user's own keys for outside providers. A key and its base URL are kept in the vault under the names of their
/// variables, and reach the gateway through the environment. Only a signed-in user can list or change them.
class ProviderKeys {
public:
    /// `stop_gateway` runs after each change, since a running gateway keeps the environment that it was started with.
    ProviderKeys(Vault& vault, std::function<Result<void>()> stop_gateway);

    /// One entry for every provider, set or not.
    Result<std::vector<ProviderKeyEntry>> list();

    /// Without `base_url`, the provider's default address applies again.
    Result<ProviderKeySummary> set(const std::string& provider_id,
                                   const std::string& api_key,
                                   const std::optional<std::string>& base_url);

    /// True, or an error.
    Result<bool> clear(const std::string& provider_id);

    /// Copies the stored keys into the environment, and counts them.
    Result<std::size_t> restore_provider_keys_env();

    /// To be told when the vault's secret `name` was replaced or removed in some other way. If that was a key in use,
    /// the environment and the gateway follow.
    Result<void> follow_vault(const std::string& name);

private:
    Result<ProviderKeyEntry> store(const Provider& provider,
                                   const std::string& api_key,
                                   const std::optional<std::string>& base_url);
    Result<void> discard(const Provider& provider);
    Result<void> announce(std::string_view event, const Provider& provider);
    Result<void> stop_gateway();

    Vault& vault_;
    std::function<Result<void>()> stop_gateway_;
};

}  // namespace tw::secrets
