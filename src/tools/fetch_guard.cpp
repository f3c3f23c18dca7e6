#include "tools/fetch_guard.h"

#include <algorithm>
#include <future>
#include <thread>

#include "base/text.h"
#include "tools/address_classes.h"
#include "tools/escape.h"

namespace tw::tools {
namespace {

using platform::IpAddress;
using Addresses = std::vector<IpAddress>;
using Kind = GuardError::Kind;

constexpr std::array kInternalNames = {"localhost", "localhost.localdomain", "ip6-localhost", "ip6-loopback"};
constexpr std::array kInternalSuffixes = {".localhost", ".local", ".internal", ".home.arpa"};

tl::unexpected<GuardError> refuse(Kind kind, std::string_view text, std::string_view label = {}) {
    return tl::unexpected(GuardError{{std::string(text)}, kind, label});
}

bool is_port(std::string_view text) {
    return parse_integer<std::uint16_t>(text.starts_with('+') ? text.substr(1) : text).has_value();
}

/// `authority` is "host", "host:port" or "[address]:port".
Result<std::string_view, GuardError> host_of(std::string_view authority) {
    auto host = authority;
    if (authority.starts_with('[')) {
        const auto bracket = authority.find(']');
        if (bracket == std::string_view::npos) return refuse(Kind::BadUrl, "malformed IPv6 authority");
        host = authority.substr(1, bracket - 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos && is_port(host.substr(colon + 1))) {
        host = authority.substr(0, colon);
    }
    if (host.empty()) return refuse(Kind::BadUrl, "empty host");
    return trim(host);
}

std::string_view without_brackets(std::string_view host) {
    host = trim_end(host, "[]");
    return host.substr(std::min(host.find_first_not_of("[]"), host.size()));
}

Result<void, GuardError> require_public_name(std::string_view host) {
    const auto name = ascii_lower(trim_end(host, "."));
    if (name.empty()) return refuse(Kind::BlockedHostname, "empty hostname");
    const bool is_internal =
        std::ranges::count(kInternalNames, name) > 0 ||
        std::ranges::any_of(kInternalSuffixes, [&](auto suffix) { return name.ends_with(suffix); });
    if (is_internal) return refuse(Kind::BlockedHostname, name);
    return {};
}

Result<void, GuardError> require_public_addresses(const Addresses& addresses) {
    for (const auto& address : addresses) {
        if (const auto label = classify_address(address)) {
            return refuse(Kind::BlockedDestination, platform::format_ip_address(address), *label);
        }
    }
    return {};
}

Result<Addresses, GuardError> resolve_in_time(const std::string& name, const Resolver& resolver) {
    std::promise<Result<Addresses>> promise;
    auto answer = promise.get_future();
    const auto shown = shown_input(name);
    std::thread([promise = std::move(promise), resolve = resolver.resolve, name]() mutable {
        promise.set_value(resolve(name));
    }).detach();
    if (answer.wait_for(resolver.limit) != std::future_status::ready) {
        const auto seconds = std::chrono::floor<std::chrono::seconds>(resolver.limit).count();
        return refuse(Kind::Unresolved, fmt::format("{}: DNS resolution timed out after {}s", shown, seconds));
    }
    auto addresses = answer.get();
    if (!addresses) return refuse(Kind::Unresolved, fmt::format("{}: {}", shown, addresses.error()));
    if (addresses->empty()) return refuse(Kind::Unresolved, shown + " resolved to no addresses");
    return std::move(*addresses);
}

Result<Addresses, GuardError> addresses_of(std::string_view host, bool allow_private, const Resolver& resolver) {
    const auto bare_host = without_brackets(host);
    const auto literal = literal_address(bare_host);
    if (!literal) return refuse(Kind::BadUrl, literal.error().text);
    if (*literal) return Addresses{**literal};
    if (!allow_private) TW_CHECK(require_public_name(host));
    return resolve_in_time(std::string(bare_host), resolver);
}

IpAddress preferring_ipv4(const Addresses& addresses) {
    const auto is_ipv4 = [](const IpAddress& address) { return std::holds_alternative<platform::Ipv4>(address); };
    const auto found = std::ranges::find_if(addresses, is_ipv4);
    return found == addresses.end() ? addresses.front() : *found;
}

}  // namespace

Result<FetchTarget, GuardError> check_fetch_target(std::string_view url, bool allow_private, const Resolver& resolver) {
    constexpr std::string_view kSeparator = "://";
    url = trim(url);
    const auto separator = url.find(kSeparator);
    if (separator == std::string_view::npos) return refuse(Kind::BadUrl, url);
    const auto scheme = ascii_lower(url.substr(0, separator));
    if (scheme != "http" && scheme != "https") return refuse(Kind::BadUrl, scheme);

    const auto after_scheme = url.substr(separator + kSeparator.size());
    auto authority = after_scheme.substr(0, after_scheme.find_first_of("/?#"));
    const auto rest = after_scheme.substr(authority.size());
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    TW_TRY(const auto host, host_of(authority));
    TW_TRY(const auto addresses, addresses_of(host, allow_private, resolver));
    if (!allow_private) TW_CHECK(require_public_addresses(addresses));
    return FetchTarget{fmt::format("{}://{}{}", scheme, authority, rest), preferring_ipv4(addresses)};
}

}  // namespace tw::tools
