#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "account/nudge.h"
#include "account/quota.h"
#include "account/tier_cache.h"
#include "gateway/config_file.h"

namespace tw::account {

/// The account, as the settings page shows it.
struct TierInfo {
    std::string tier;  ///< Without an underscore, such as "starterplus".
    std::optional<std::string> plan_code;
    std::optional<std::string> email;
    std::string endpoint;
    bool from_cache = false;
    bool tier_changed = false;
    std::string cache_age;

    static constexpr auto kJson = json::record("TierInfo",
                                               json::field("tier", &TierInfo::tier),
                                               json::field("plan_code", &TierInfo::plan_code),
                                               json::field("email", &TierInfo::email),
                                               json::field("endpoint", &TierInfo::endpoint),
                                               json::field("from_cache", &TierInfo::from_cache),
                                               json::field("tier_changed", &TierInfo::tier_changed),
                                               json::field("cache_age", &TierInfo::cache_age));
};

/// The signed-in account's tier and usage, and the gateway settings that follow the tier. The queries fail with
/// "not logged in", and send nothing, when there is no key.
class Subscription {
public:
    explicit Subscription(gateway::ConfigFile& config) : config_(config) {}

    TierCache& tiers() { return tiers_; }

    Result<TierStatus> get_tier();
    Result<TierInfo> get_user_info();
    Result<QuotaResponse> get_quota();
    Result<Nudge> get_nudge();

    /// Asks the service afresh, and brings the gateway's settings up to date.
    Result<TierStatus> refresh_tier();

    /// Takes the caller's word for the tier.
    void apply_tier_change(const std::string& tier_name);

    /// Seeds the default model of the known tier; with `force`, also over one that the user chose. True when the
    /// model changed.
    Result<bool> set_tier_defaults(std::optional<bool> force);

    /// Asks briefly, and publishes the tier. Empty when the service has not told it, or `stop` came first.
    std::optional<cloud::Tier> resolve_tier_at_startup(std::stop_token stop);

    /// Publishes the tier and seeds its defaults. What cannot be written is a warning in the name of `operation`.
    void adopt_tier(cloud::Tier tier, std::string_view operation);

    void clear_caches();

private:
    void seed_model(cloud::Tier tier, std::string_view operation);
    void write_provider(cloud::Tier tier, std::string_view operation);

    gateway::ConfigFile& config_;
    TierCache tiers_;
    QuotaCache quota_;
};

}  // namespace tw::account
