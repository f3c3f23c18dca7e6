#include "net/url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <bit>
#include <memory>

#include "base/text.h"
#include "fuzz/fuzz.h"
#include "tools/address_classes.h"
#include "tools/fetch_guard.h"

namespace tw::fuzz {
namespace {

/// The host that a request to `url` would go to. Empty when libcurl would send none.
std::optional<std::string> host_for_curl(const std::string& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    char* host = nullptr;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, decltype(&curl_free)> owner(host, &curl_free);
    return ascii_lower(host);
}

/// As the system reads a host.
std::optional<platform::IpAddress> address_in(const std::string& host) {
    if (host.starts_with('[')) return platform::parse_ip_address(host.substr(1, host.size() - 2));
    in_addr address{};
    if (inet_aton(host.c_str(), &address) == 0) return std::nullopt;
    return std::bit_cast<platform::Ipv4>(address);
}

void check_url(std::string_view input) {
    const auto url = net::parse_url(input);
    if (!url) return;
    const auto again = net::parse_url(url->origin() + url->rest);
    REQUIRE(again && again->origin() == url->origin() && again->rest == url->rest);

    // The host that is trusted is the host that is reached, though libcurl may spell an address differently.
    const auto reached = host_for_curl(std::string(input));
    if (!reached || *reached == url->host) return;
    REQUIRE(address_in(*reached) && address_in(*reached) == address_in(url->host));
}

void check_fetch_guard(std::string_view input) {
    // Names of even length are public, and the others have a private address among theirs.
    const tools::Resolver resolver{[](const std::string& name) {
        const platform::Ipv4 second{name.size() % 2 == 0 ? std::uint8_t{9} : std::uint8_t{10}, 0, 0, 1};
        return std::vector<platform::IpAddress>{platform::Ipv4{8, 8, 8, 8}, second};
    }};
    if (const auto target = tools::check_fetch_target(input, false, resolver)) {
        REQUIRE(!tools::classify_address(target->address));
        REQUIRE(target->url.starts_with("http://") || target->url.starts_with("https://"));
    }
}

}  // namespace

void check(std::string_view input) {
    check_url(input);
    check_fetch_guard(input);
    if (const auto address = tools::literal_address(input); address && *address) {
        REQUIRE(platform::parse_ip_address(platform::format_ip_address(**address)) == *address);
    }
}

}  // namespace tw::fuzz
