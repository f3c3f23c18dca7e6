#pragma once

#include <cstdint>
#include <string_view>

#include "base/record.h"

namespace tw::cloud {

/// The account tiers, in ascending order.
enum class Tier : std::uint8_t { Free, Starter, StarterPlus, Pro, ProPlus, Team, Enterprise };

constexpr auto json_names(Tier /*tag*/) {
    return json::names("free", "starter", "starter_plus", "pro", "pro_plus", "team", "enterprise");
}

/// "starter_plus".
constexpr std::string_view wire_name(Tier tier) {
    return json::name_of(tier);
}

/// "StarterPlus".
std::string_view display_name(Tier tier);

/// Takes either name in any letter case. What names no tier is the free one.
Tier parse_tier(std::string_view text);

}  // namespace tw::cloud
