#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/ip_address.h"

namespace tw::tools {

/// What kind of non-public address this is, such as "loopback". Empty for a public one.
std::optional<std::string_view> classify_address(const platform::IpAddress& address);

/// The address that a URL's host spells, read as the URL Standard reads one: "2130706433", "0x7f000001", "0177.0.0.1"
/// and "127.1" are all 127.0.0.1. Empty for a name, which is a host whose last part is no number. A host that ends in a
/// number but is no address, such as "1.2.3.4.5" or "09", is an error.
Result<std::optional<platform::IpAddress>> literal_address(std::string_view host);

}  // namespace tw::tools
