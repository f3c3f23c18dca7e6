/*
 * Turns sign-in and tier checks into errors with a code for the web UI. `require_paid_tier` builds
 * on `fetch_tasks_tier`, which builds on `session_token_or_not_logged_in`, and the first failure
 * is passed up unchanged.
 */
#include "account/tier_gate.h"

namespace tw::account {

tl::unexpected<TierGateError> tier_gate_error(std::string code, std::string message) {
    return tl::unexpected(TierGateError{.code = std::move(code), .message = std::move(message)});
}

Gated<cloud::Client> session_token_or_not_logged_in() {
    auto client = cloud::signed_in_client();
    if (client) return std::move(*client);
    return tier_gate_error(
        "not_logged_in",
        fmt::format("no Nimbra session token: {}. Sign in from the Tasks page first.", client.error()));
}

Gated<cloud::Tier> fetch_tasks_tier(TierCache& tiers) {
    TW_TRY(const auto client, session_token_or_not_logged_in());
    const auto status = tiers.cached_auth_me(client);
    if (!status) return tier_gate_error("tier_fetch_failed", "could not verify tier: " + status.error().text);
    return status->tier;
}

Gated<cloud::Client> require_paid_tier(TierCache& tiers) {
    TW_TRY(const auto tier, fetch_tasks_tier(tiers));
    // The client is obtained afresh, since the tier check returns only the tier; a sign-out in
    // between therefore still gives "not_logged_in".
    if (tier != cloud::Tier::Free) return session_token_or_not_logged_in();
    // Built by hand because `tier_gate_error` would leave the tier "unknown", and here it is
    // known.
    return tl::unexpected(TierGateError{
        .code = "paid_tier_required",
        .message = "Tasks is available on Pro and above. Upgrade in the dashboard to use persistent tasks.",
        .tier = std::string(wire_name(tier))});
}

}  // namespace tw::account
