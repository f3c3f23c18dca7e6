#pragma once

#include <cstdint>
#include <string>

#include "account/quota.h"
#include "cloud/tier.h"

namespace tw::account {

enum class NudgeKind : std::uint8_t { None, Free500, Free1000, FreeCap, Paid80, Paid95, Paid100 };

constexpr auto json_names(NudgeKind /*tag*/) {
    return json::names("none", "free500", "free1000", "free_cap", "paid80", "paid95", "paid100");
}

/// What to tell a user about their usage.
struct Nudge {
    NudgeKind kind = NudgeKind::None;
    std::uint64_t used = 0;
    std::uint64_t limit = 0;
    std::string text;
    bool from_server = false;  ///< The service had a text for this very level and audience.

    static constexpr auto kJson = json::record("Nudge",
                                               json::field("kind", &Nudge::kind),
                                               json::field("used", &Nudge::used),
                                               json::field("limit", &Nudge::limit),
                                               json::field("text", &Nudge::text),
                                               json::field("from_server", &Nudge::from_server));
};

Nudge pick_nudge(cloud::Tier tier, const QuotaResponse& quota);

}  // namespace tw::account
