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

/// Above any part of an address, so that a longer number need not be read to its end.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;

/// A part as the URL Standard reads one: "0x" or "0X" before hexadecimal digits, "0" before octal ones, else decimal.
/// Nothing after the prefix is 0. Empty when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    int base = 10;
    if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() > 1 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        const auto digit = parse_integer<std::uint8_t>({&c, 1}, base);
        if (!digit) return std::nullopt;
        value = std::min(value * base + *digit, kTooLarge);
    }
    return value;
}

bool is_decimal(std::string_view part) {
    return !part.empty() && std::ranges::all_of(part, is_ascii_digit);
}

/// The URL Standard's IPv4 parser, for a host whose last part is a number: up to four parts, each a byte but the last,
/// which fills the bytes that are left. "127.1" is 127.0.0.1, and so is "0x7f000001".
Result<Ipv4> ipv4_from_parts(std::span<const std::string_view> parts) {
    if (parts.size() > 4) return fail("invalid IPv4 address");
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto value = ipv4_number(parts[i]);
        const bool is_last = i + 1 == parts.size();
        const std::uint64_t limit = is_last ? std::uint64_t{1} << (8 * (4 - i)) : 256;
        if (!value || *value >= limit) return fail("invalid IPv4 address");
        address += is_last ? *value : *value << (8 * (3 - i));
    }
    const auto byte = [&](int shift) { return static_cast<std::uint8_t>(address >> shift); };
    return Ipv4{byte(24), byte(16), byte(8), byte(0)};
}

}  // namespace

std::optional<std::string_view> classify_address(const IpAddress& address) {
    const auto* ipv4 = std::get_if<Ipv4>(&address);
    return ipv4 != nullptr ? classify_ipv4(*ipv4) : classify_ipv6(std::get<Ipv6>(address));
}

Result<std::optional<IpAddress>> literal_address(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return platform::parse_ip_address(std::string(host));
    auto parts = split(host, '.');
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    // As the URL Standard has it: a host that ends in a number is an address, or else no host at all.
    const auto& last = parts.back();
    if (!is_decimal(last) && !ipv4_number(last)) return std::nullopt;
    TW_TRY(const auto address, ipv4_from_parts(parts));
    return address;
}

}  // namespace tw::tools
