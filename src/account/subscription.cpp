/*
 * Keeps the gateway's settings and the published tier in step with the account. Queries first
 * obtain a signed-in client and then go through the tier or quota cache. Changes of tier publish
 * it and rewrite the configuration, where a failed write is a warning and the next step still
 * runs. The two caches are shared by all of these, so a change of account or tier has to clear
 * them.
 */
#include "account/subscription.h"

#include "account/warning.h"
#include "base/text.h"
#include "gateway/agent_defaults.h"
#include "gateway/provider.h"

namespace tw::account {
namespace {

using platform::log_line;

constexpr std::chrono::seconds kStartupTimeout{3};

}  // namespace

Result<TierStatus> Subscription::get_tier() {
    TW_TRY(const auto client, cloud::signed_in_client());
    return tiers_.cached_auth_me(client);
}

Result<TierInfo> Subscription::get_user_info() {
    TW_TRY(const auto client, cloud::signed_in_client());
    TW_TRY(const auto status, tiers_.cached_auth_me(client));
    // The text of `cache_age` relies on the 300 seconds for which `TierCache` keeps an answer;
    // change the two together.
    return TierInfo{.tier = ascii_lower(display_name(status.tier)),
                    .plan_code = status.plan_code,
                    .email = status.email,
                    .endpoint = client.base_url,
                    .from_cache = status.from_cache,
                    .tier_changed = status.tier_changed,
                    .cache_age = status.from_cache ? "cached (under 5 min old)" : "freshly fetched from Nimbra"};
}

Result<QuotaResponse> Subscription::get_quota() {
    TW_TRY(const auto client, cloud::signed_in_client());
    return quota_.fetch_quota_cached(client);
}

Result<Nudge> Subscription::get_nudge() {
    TW_TRY(const auto quota, get_quota());
    // The tier is taken without a request, so it can be older than the quota beside it. With no
    // cached and no published tier it counts as Free.
    return pick_nudge(tiers_.known_tier(), quota);
}

Result<TierStatus> Subscription::refresh_tier() {
    TW_TRY(const auto client, cloud::signed_in_client());
    // Cleared before asking, so a failed request leaves no cached tier behind: the next query asks
    // again, and `known_tier` falls back on the published one.
    tiers_.clear_tier_cache();
    TW_TRY(auto status, tiers_.fetch_auth_me(client));
    adopt_tier(status.tier, "tw_refresh_tier");
    write_provider(status.tier, "tw_refresh_tier");
    return status;
}

// Publishing alone would not be enough: `known_tier` prefers a cached tier to the published one,
// so the old answer would win until the caches are cleared.
void Subscription::apply_tier_change(const std::string& tier_name) {
    const auto tier = cloud::parse_tier(tier_name);
    tiers_.publish_user_tier_env(tier);
    clear_caches();
    seed_model(tier, "tw_apply_tier_change");
    write_provider(tier, "tw_apply_tier_change");
}

Result<bool> Subscription::set_tier_defaults(std::optional<bool> force) {
    // An absent `force` counts as false. The user's model has to go first, and if it cannot be
    // discarded, nothing is seeded.
    if (force.value_or(false)) TW_CHECK(context(gateway::discard_primary_model(config_), "set_tier_defaults"));
    return context(gateway::seed_tier_default_model(config_, tiers_.known_tier()), "set_tier_defaults");
}

std::optional<cloud::Tier> Subscription::resolve_tier_at_startup(std::stop_token stop) {
    // Age does not matter here: a tier from an earlier answer spares the request even when
    // `cached_auth_me` would ask again.
    if (const auto cached = tiers_.cached_tier()) {
        log_line("resolve_tier_at_startup: using cached tier {}", wire_name(*cached));
        return cached;
    }
    const auto client = cloud::signed_in_client();
    if (!client) {
        log_line("resolve_tier_at_startup: no JWT available ({})", client.error());
        return std::nullopt;
    }
    // Goes past the cache with the short start-up timeout. On failure the cache and the published
    // tier stay as they were; the empty result means unknown, not Free.
    const auto status = tiers_.fetch_auth_me(*client, kStartupTimeout, std::move(stop));
    if (!status) {
        log_line("resolve_tier_at_startup: tier fetch failed ({}); falling back to Free seed", status.error());
        return std::nullopt;
    }
    tiers_.publish_user_tier_env(status->tier);
    log_line("resolve_tier_at_startup: resolved tier {} from NIMBRA", wire_name(status->tier));
    return status->tier;
}

// Leaves the provider's entry alone; `refresh_tier` writes that in a step of its own.
void Subscription::adopt_tier(cloud::Tier tier, std::string_view operation) {
    tiers_.publish_user_tier_env(tier);
    seed_model(tier, operation);
    warn_on_failure(gateway::write_memory_search_settings(config_), operation, "failed to seed memorySearch");
}

void Subscription::clear_caches() {
    tiers_.clear_tier_cache();
    quota_.clear_quota_cache();
}

void Subscription::seed_model(cloud::Tier tier, std::string_view operation) {
    warn_on_failure(gateway::seed_tier_default_model(config_, tier), operation, "failed to write tier defaults");
}

void Subscription::write_provider(cloud::Tier tier, std::string_view operation) {
    warn_on_failure(
        gateway::ensure_nimbra_provider_config_for_tier(config_, tier), operation, "failed to re-stamp tool schemas");
}

}  // namespace tw::account
