/*
 * Maps a tier to its display name by position, and text to a tier by trying both names of each
 * one.
 */
#include "cloud/tier.h"

#include "base/text.h"

namespace tw::cloud {
namespace {

// Indexed by the value of `Tier`, so order and count must match the enum: `Tier::Pro` is 3 and
// finds "Pro".
constexpr auto kDisplayNames = json::names("Free", "Starter", "StarterPlus", "Pro", "ProPlus", "Team", "Enterprise");

}  // namespace

std::string_view display_name(Tier tier) {
    return kDisplayNames.at(static_cast<std::size_t>(tier));
}

Tier parse_tier(std::string_view text) {
    const auto name = ascii_lower(text);
    // These two are not tier names, so the loop below would make them `Free`.
    if (name == "customer" || name == "local") return Tier::Pro;
    for (std::size_t index = 0; index < kDisplayNames.size(); ++index) {
        const auto tier = static_cast<Tier>(index);
        if (name == wire_name(tier) || equals_ignoring_case(name, display_name(tier))) return tier;
    }
    return Tier::Free;
}

}  // namespace tw::cloud
