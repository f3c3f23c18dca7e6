#include "net/url.h"

#include <algorithm>

#include "base/text.h"

namespace tw::net {
namespace {

bool is_made_of(std::string_view text, std::string_view punctuation) {
    return !text.empty() && std::ranges::all_of(text, [&](char c) {
        return is_ascii_alphanumeric(c) || punctuation.find(c) != std::string_view::npos;
    });
}

bool is_host(std::string_view host) {
    if (host.starts_with('[') && host.ends_with(']')) return is_made_of(host.substr(1, host.size() - 2), ":.");
    return is_made_of(host, "-._");
}

}  // namespace

std::string Url::origin() const {
    const bool is_default = !port || (scheme == "http" && *port == 80) || (scheme == "https" && *port == 443);
    return is_default ? fmt::format("{}://{}", scheme, host) : fmt::format("{}://{}:{}", scheme, host, *port);
}

bool Url::is_loopback() const {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool Url::is_secure() const {
    return scheme == "https" || (scheme == "http" && is_loopback());
}

Result<Url> parse_url(std::string_view text) {
    if (std::ranges::any_of(text, [](unsigned char c) { return c <= ' ' || c == 0x7F; })) {
        return fail("the address holds white space or a control character");
    }
    const auto separator = text.find("://");
    if (separator == std::string_view::npos || !is_ascii_letter(text[0]) ||
        !is_made_of(text.substr(0, separator), "+-.")) {
        return fail("the address has no scheme");
    }

    Url url{.scheme = ascii_lower(text.substr(0, separator))};
    text.remove_prefix(separator + 3);
    auto authority = text.substr(0, text.find_first_of("/?#"));
    url.rest = text.substr(authority.size());
    if (contains(authority, "@")) return fail("the address holds a user name");

    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos && !authority.ends_with(']')) {
        url.port = parse_integer<std::uint16_t>(authority.substr(colon + 1));
        if (!url.port) return fail("invalid port number");
        authority = authority.substr(0, colon);
    }
    if (!is_host(authority)) return fail("invalid host");
    url.host = ascii_lower(authority);
    return url;
}

}  // namespace tw::net
