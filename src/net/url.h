#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::net {

/// An absolute address of the form scheme://host[:port][rest].
struct Url {
    std::string scheme;  ///< In lower case.
    std::string host;    ///< In lower case; an IPv6 address keeps its brackets.
    std::optional<std::uint16_t> port;
    std::string rest;  ///< Path, query and fragment, as written.

    /// As a browser writes it: without the rest, and without a port that is the scheme's default.
    [[nodiscard]] std::string origin() const;

    /// Exactly "localhost", "127.0.0.1" or "[::1]".
    [[nodiscard]] bool is_loopback() const;

    /// https, or http that never leaves the machine.
    [[nodiscard]] bool is_secure() const;
};

/// Strict, because its result decides whom to trust: whatever two parsers might read as different hosts (a user name,
/// a backslash, an escape, white space, a control character) is refused.
Result<Url> parse_url(std::string_view text);

}  // namespace tw::net
