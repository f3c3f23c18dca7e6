#include "tools/address_classes.h"

#include <algorithm>
#include <span>

#include "base/text.h"

namespace tw::tools {
namespace {

using platform::IpAddress;
using platform::Ipv4;
using platform::Ipv6;

template <class Address>
struct Range {
    Address first;
    std::size_t prefix_bits;
    std::string_view label;
};

// In each table the first range that holds an address names it.
constexpr auto kIpv4Ranges = std::to_array<Range<Ipv4>>({
    {{100, 100, 100, 200}, 32, "cloud metadata (Alibaba)"},
    {{169, 254, 169, 254}, 32, "cloud metadata (instance credentials)"},
    {{127, 0, 0, 0}, 8, "loopback"},
    {{169, 254, 0, 0}, 16, "link-local"},
    {{0, 0, 0, 0}, 8, "reserved (this network)"},
    {{10, 0, 0, 0}, 8, "private (RFC1918)"},
    {{100, 64, 0, 0}, 10, "shared address space (CGNAT)"},
    {{172, 16, 0, 0}, 12, "private (RFC1918)"},
    {{192, 168, 0, 0}, 16, "private (RFC1918)"},
    {{192, 0, 0, 0}, 24, "IETF protocol assignment"},
    {{192, 0, 2, 0}, 24, "documentation range"},
    {{198, 18, 0, 0}, 15, "benchmarking (RFC2544)"},
    {{198, 51, 100, 0}, 24, "documentation range"},
    {{203, 0, 113, 0}, 24, "documentation range"},
    {{255, 255, 255, 255}, 32, "broadcast"},
    {{224, 0, 0, 0}, 4, "multicast"},
    {{240, 0, 0, 0}, 4, "reserved"},
});

constexpr auto kIpv6Ranges = std::to_array<Range<Ipv6>>({
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128, "loopback"},
    {{}, 128, "unspecified"},
    {{0xfc}, 7, "unique local (fc00::/7)"},
    {{0xfe, 0x80}, 10, "link-local"},
    {{0xff}, 8, "multicast"},
});

/// These carry an IPv4 address in their last four bytes, and are as public as that is.
constexpr auto kIpv4Carriers = std::to_array<Range<Ipv6>>({
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96, "IPv4-mapped private address"},
    {{}, 96, "IPv4-compatible private address"},
    {{0x00, 0x64, 0xff, 0x9b}, 32, "NAT64-mapped private address"},
});

template <class Address>
bool holds(const Range<Address>& range, const Address& address) {
    for (std::size_t bit = 0; bit < range.prefix_bits; ++bit) {
        if (((range.first[bit / 8] ^ address[bit / 8]) & (0x80 >> bit % 8)) != 0) return false;
    }
    return true;
}

template <class Ranges, class Address>
std::optional<std::string_view> label_in(const Ranges& ranges, const Address& address) {
    const auto range = std::ranges::find_if(ranges, [&](const auto& candidate) { return holds(candidate, address); });
    return range == ranges.end() ? std::nullopt : std::optional(range->label);
}

std::optional<std::string_view> classify_ipv4(const Ipv4& address) {
    return label_in(kIpv4Ranges, address);
}

std::optional<std::string_view> classify_ipv6(const Ipv6& address) {
    if (const auto label = label_in(kIpv6Ranges, address)) return label;
    const bool tail_is_public = !classify_ipv4({address[12], address[13], address[14], address[15]});
    return tail_is_public ? std::nullopt : label_in(kIpv4Carriers, address);
}

template <class T>
std::optional<T> number(std::string_view text, int base = 10) {
    return parse_integer<T>(text.starts_with('+') ? text.substr(1) : text, base);
}

std::string_view without_prefixes(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) {
        text.remove_prefix(prefix.size());
    }
    return text;
}

std::optional<Ipv4> from_one_number(std::string_view host) {
    const auto digits = without_prefixes(without_prefixes(host, "0x"), "0X");
    const auto value = number<std::uint32_t>(digits, digits.size() == host.size() ? 10 : 16);
    if (!value) return std::nullopt;
    const auto byte = [&](int shift) { return static_cast<std::uint8_t>(*value >> shift); };
    return Ipv4{byte(24), byte(16), byte(8), byte(0)};
}

bool has_base_prefix(std::string_view part) {
    return part.size() > 1 && part[0] == '0';
}

std::optional<std::uint8_t> prefixed_part(std::string_view part) {
    if (!has_base_prefix(part)) return number<std::uint8_t>(part);
    const bool is_hexadecimal = part[1] == 'x' || part[1] == 'X';
    return is_hexadecimal ? number<std::uint8_t>(part.substr(2), 16) : number<std::uint8_t>(part.substr(1), 8);
}

/// "0177.0.0.1", "0x7f.1": the last part is the last byte, and the bytes left out before it are 0.
std::optional<Ipv4> from_prefixed_parts(std::span<const std::string_view> parts) {
    if (parts.size() > 4 || std::ranges::none_of(parts, has_base_prefix)) return std::nullopt;
    Ipv4 address{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto byte = prefixed_part(parts[i]);
        if (!byte) return std::nullopt;
        address[i + 1 == parts.size() ? 3 : i] = *byte;
    }
    return address;
}

/// "127.1", "127.0.1". A third part that is no byte counts as 0.
std::optional<Ipv4> from_short_form(std::span<const std::string_view> parts) {
    const auto first = number<std::uint8_t>(parts[0]);
    const auto second = number<std::uint8_t>(parts[1]);
    if (parts.size() > 3 || !first || !second) return std::nullopt;
    if (parts.size() == 2) return Ipv4{*first, 0, 0, *second};
    return Ipv4{*first, *second, 0, number<std::uint8_t>(parts[2]).value_or(0)};
}

}  // namespace

std::optional<std::string_view> classify_address(const IpAddress& address) {
    const auto* ipv4 = std::get_if<Ipv4>(&address);
    return ipv4 != nullptr ? classify_ipv4(*ipv4) : classify_ipv6(std::get<Ipv6>(address));
}

std::optional<IpAddress> literal_address(std::string_view host) {
    const auto parts = split(host, '.');
    // First, because systems disagree on whether a standard form may have leading zeros.
    if (const auto address = parts.size() < 2 ? from_one_number(host) : from_prefixed_parts(parts)) return address;
    if (const auto address = platform::parse_ip_address(std::string(host))) return address;
    return parts.size() < 2 ? std::nullopt : from_short_form(parts);
}

}  // namespace tw::tools
