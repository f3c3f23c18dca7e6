#pragma once

#include <string>

#include "account/tier_cache.h"

/// Who may use tasks and scheduled agents.
namespace tw::account {

/// The error of the task and agent commands. It reaches the web UI as an object.
struct TierGateError {
    std::string code;
    std::string message;
    std::string tier = "unknown";

    static constexpr auto kJson = json::record("TierGateError",
                                               json::field("code", &TierGateError::code),
                                               json::field("message", &TierGateError::message),
                                               json::field("tier", &TierGateError::tier));
};

template <class T>
using Gated = Result<T, TierGateError>;

/// A failed `Gated` whose tier is "unknown".
tl::unexpected<TierGateError> tier_gate_error(std::string code, std::string message);

/// The client of whoever is signed in, or "not_logged_in".
Gated<cloud::Client> session_token_or_not_logged_in();

/// The account's tier, through the cache; or "not_logged_in" or "tier_fetch_failed".
Gated<cloud::Tier> fetch_tasks_tier(TierCache& tiers);

/// The client of whoever is signed in, unless their tier is the free one: "paid_tier_required", or one of the above.
Gated<cloud::Client> require_paid_tier(TierCache& tiers);

}  // namespace tw::account
