/*
 * Turns usage figures into a level and finds the text to show for it, preferring the service's
 * wording to the built-in one. The level's numeric value is the index into the table of wordings,
 * so the enum and the table must change together.
 */
#include "account/nudge.h"

#include <array>

namespace tw::account {
namespace {

/// How the service labels its message for a level, and what is said when it has none.
struct Wording {
    std::string_view server_kind;
    std::string_view audience;
    std::string_view text;
};

/// In the order of `NudgeKind`.
constexpr auto kWordings = std::to_array<Wording>({
    {"none", "none", ""},
    {"soft", "free", "You've used 500 tokens on the free tier. Upgrade to Pro for file tools and unlimited usage."},
    {"soft", "free", "You're approaching the free-tier limit. Upgrade to Pro to keep going."},
    {"hard", "free", "You've hit the free-tier cap. Upgrade to Pro to continue chatting."},
    {"soft80", "paid", "You've used 80% of your monthly quota. Resets on the 1st."},
    {"hard95", "paid", "You've used 95% of your monthly quota. Consider upgrading for headroom."},
    {"hard100", "paid", "You've hit your monthly quota. Chat will resume after reset."},
});

NudgeKind free_level(const QuotaResponse& quota) {
    // Levels are tried from the highest down. A limit of 0 rules out the cap but not the fixed
    // steps: 1200 used gives `Free1000` without a limit and `FreeCap` with a limit of 1100.
    if (quota.limit > 0 && quota.used >= quota.limit) return NudgeKind::FreeCap;
    if (quota.used >= 1000) return NudgeKind::Free1000;
    return quota.used >= 500 ? NudgeKind::Free500 : NudgeKind::None;
}

NudgeKind paid_level(const QuotaResponse& quota) {
    // Also keeps the division below from dividing by zero. With a limit of 1000, 960 used is 96
    // percent and gives `Paid95`.
    if (quota.limit == 0) return NudgeKind::None;
    const double percent = static_cast<double>(quota.used) / static_cast<double>(quota.limit) * 100;
    if (percent >= 100) return NudgeKind::Paid100;
    if (percent >= 95) return NudgeKind::Paid95;
    return percent >= 80 ? NudgeKind::Paid80 : NudgeKind::None;
}

}  // namespace

Nudge pick_nudge(cloud::Tier tier, const QuotaResponse& quota) {
    const auto kind = tier == cloud::Tier::Free ? free_level(quota) : paid_level(quota);
    const auto& wording = kWordings.at(static_cast<std::size_t>(kind));

    std::optional<std::string> for_anyone;
    for (const auto& message : quota.messages) {
        if (message.kind != wording.server_kind) continue;
        if (message.audience == wording.audience) return {kind, quota.used, quota.limit, message.text, true};
        // Kept in case no message fits the audience too; the first one of the right kind wins.
        if (!for_anyone) for_anyone = message.text;
    }
    return {kind, quota.used, quota.limit, for_anyone.value_or(std::string(wording.text)), false};
}

}  // namespace tw::account
