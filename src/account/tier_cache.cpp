/*
 * Asks the service for the account and remembers the answer, both for reuse while it is young and
 * as the last known tier at any age. `cached_auth_me` answers from the slot or falls through to
 * `fetch_auth_me`, which is what fills it. The published tier is kept apart from the slot, so it
 * outlives `clear_tier_cache`.
 */
#include "account/tier_cache.h"

#include "platform/environment.h"
#include "platform/log.h"

namespace tw::account {
namespace {

// An answer 299 seconds old is still used; at 300 it is asked for again.
constexpr std::chrono::seconds kLifetime{300};

struct AuthMeResponse {
    std::string tier;
    std::optional<std::string> plan_code;
    std::optional<std::string> name;
    std::optional<std::string> email;

    static constexpr auto kJson = json::record("AuthMeResponse",
                                               json::field("tier", &AuthMeResponse::tier),
                                               json::field("plan_code", &AuthMeResponse::plan_code),
                                               json::field("name", &AuthMeResponse::name),
                                               json::field("email", &AuthMeResponse::email));
};

}  // namespace

TierCache::TierCache(SteadyClock clock) : account_(kLifetime, std::move(clock)) {}

Result<TierStatus> TierCache::fetch_auth_me(const cloud::Client& client, Duration timeout, std::stop_token stop) {
    TW_TRY(const auto answer, query<AuthMeResponse>(client, kAccountPath, timeout, std::move(stop)));
    const auto tier = cloud::parse_tier(answer.tier);
    // The earlier tier must be read before `store` replaces it. With nothing cached, the new tier
    // is compared with itself, so a first answer never counts as a change.
    TierStatus status{.tier = tier,
                      .plan_code = answer.plan_code,
                      .email = answer.name ? answer.name : answer.email,
                      .tier_changed = cached_tier().value_or(tier) > tier};
    // `tier_changed` is stored too, so answers from the cache repeat it until the next query.
    account_.store(status);
    return status;
}

Result<TierStatus> TierCache::cached_auth_me(const cloud::Client& client) {
    auto status = account_.fresh();
    if (!status) return fetch_auth_me(client);
    // Marks only the copy handed out; the stored answer keeps false.
    status->from_cache = true;
    return *status;
}

std::optional<cloud::Tier> TierCache::cached_tier() const {
    const auto status = account_.last();
    return status ? std::optional(status->tier) : std::nullopt;
}

void TierCache::publish_user_tier_env(cloud::Tier tier) {
    published_ = tier;
    platform::set_env("TW_USER_TIER", wire_name(tier));
    platform::print_error("[tidewell] tier: published TW_USER_TIER={}", wire_name(tier));
}

}  // namespace tw::account
