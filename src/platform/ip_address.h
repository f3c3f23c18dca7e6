#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace tw::platform {

/// In network order.
using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;
using IpAddress = std::variant<Ipv4, Ipv6>;

inline constexpr Ipv4 kLoopback = {127, 0, 0, 1};

/// The standard forms only: four decimal parts, or IPv6 without brackets.
std::optional<IpAddress> parse_ip_address(const std::string& text);
std::string format_ip_address(const IpAddress& address);

/// Asks the system's resolver and keeps its order. Nothing can interrupt the wait.
Result<std::vector<IpAddress>> resolve_host(const std::string& name);

}  // namespace tw::platform
