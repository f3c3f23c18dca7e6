#pragma once

#include <atomic>
#include <optional>
#include <stop_token>
#include <string>

#include "account/query.h"
#include "account/timed_slot.h"
#include "cloud/tier.h"

namespace tw::account {

inline constexpr auto kAccountPath = "/v1/auth/me";

/// The account, as the web UI gets it.
struct TierStatus {
    cloud::Tier tier = cloud::Tier::Free;
    std::optional<std::string> plan_code;
    std::optional<std::string> email;  ///< The holder's name, when the service gives one.
    bool from_cache = false;
    bool tier_changed = false;  ///< The query found a lower tier than the one before it.

    static constexpr auto kJson = json::record("TierStatus",
                                               json::field("tier", &TierStatus::tier),
                                               json::field("plan_code", &TierStatus::plan_code),
                                               json::field("email", &TierStatus::email),
                                               json::field("from_cache", &TierStatus::from_cache),
                                               json::field("tier_changed", &TierStatus::tier_changed));
};

/// What is known of the account's tier. For any thread; no lock is held during a request.
class TierCache {
public:
    explicit TierCache(SteadyClock clock = std::chrono::steady_clock::now);

    /// Asks the service and keeps its answer. A failure changes nothing.
    Result<TierStatus> fetch_auth_me(const cloud::Client& client,
                                     Duration timeout = kQueryTimeout,
                                     std::stop_token stop = {});

    /// Asks only when the last answer is five minutes old.
    Result<TierStatus> cached_auth_me(const cloud::Client& client);

    void clear_tier_cache() { account_.clear(); }

    /// The tier of the last answer, however old.
    [[nodiscard]] std::optional<cloud::Tier> cached_tier() const;

    /// Sets `TW_USER_TIER` for the programs that are started from now on.
    void publish_user_tier_env(cloud::Tier tier);

    /// The best guess without a request: the cached tier, else the last published one, else the free one.
    [[nodiscard]] cloud::Tier known_tier() const { return cached_tier().value_or(published_.load()); }

private:
    TimedSlot<TierStatus> account_;
    std::atomic<cloud::Tier> published_ = cloud::Tier::Free;
};

}  // namespace tw::account
