#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "platform/ip_address.h"

/// Keeps the agent's fetches off the user's own machine and network.
namespace tw::tools {

struct FetchTarget {
    std::string url;  ///< Without a user name.

    /// The only address to connect to. Resolving the name again might give another, which nobody has checked.
    platform::IpAddress address;
};

/// `text` is the host name, the address, the faulty part of the URL, or the reason, by kind.
struct GuardError : Error {
    enum class Kind { BlockedHostname, BlockedDestination, BadUrl, Unresolved };

    Kind kind = Kind::BadUrl;
    std::string_view label;  ///< The class of a blocked destination.
};

struct Resolver {
    /// Runs on a thread of its own, which is abandoned at the limit.
    std::function<Result<std::vector<platform::IpAddress>>(const std::string& name)> resolve = platform::resolve_host;
    Duration limit = std::chrono::seconds(5);
};

/// Accepts an http or https URL whose host has public addresses only. With `allow_private`, any host will do.
Result<FetchTarget, GuardError> check_fetch_target(std::string_view url,
                                                   bool allow_private,
                                                   const Resolver& resolver = {});

}  // namespace tw::tools
