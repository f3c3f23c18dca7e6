#pragma once

#include <optional>
#include <string_view>

#include "platform/ip_address.h"

namespace tw::tools {

/// What kind of non-public address this is, such as "loopback". Empty for a public one.
std::optional<std::string_view> classify_address(const platform::IpAddress& address);

/// The address that a URL's host spells, also in the old numeric forms: "2130706433", "0x7f000001", "0177.0.0.1" and
/// "127.1" are all 127.0.0.1. Empty for a name.
std::optional<platform::IpAddress> literal_address(std::string_view host);

}  // namespace tw::tools
