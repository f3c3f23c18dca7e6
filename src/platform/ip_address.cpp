#include "platform/ip_address.h"

// These calls are the same on both systems, and only their headers differ.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#endif

#include <bit>
#include <memory>
#include <system_error>

namespace tw::platform {
namespace {

void start_sockets() {
#ifdef _WIN32
    WSADATA version{};
    WSAStartup(MAKEWORD(2, 2), &version);
#endif
}

std::string resolver_error(int code) {
#ifdef _WIN32
    return std::system_category().message(code);
#else
    return gai_strerror(code);
#endif
}

bool holds_nul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

}  // namespace

std::optional<IpAddress> parse_ip_address(const std::string& text) {
    if (holds_nul(text)) return std::nullopt;
    if (Ipv4 address{}; inet_pton(AF_INET, text.c_str(), address.data()) == 1) return address;
    if (Ipv6 address{}; inet_pton(AF_INET6, text.c_str(), address.data()) == 1) return address;
    return std::nullopt;
}

std::string format_ip_address(const IpAddress& address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    const int family = std::holds_alternative<Ipv4>(address) ? AF_INET : AF_INET6;
    std::visit([&](const auto& bytes) { inet_ntop(family, bytes.data(), text.data(), text.size()); }, address);
    return text.data();
}

Result<std::vector<IpAddress>> resolve_host(const std::string& name) {
    if (holds_nul(name)) return fail("the name contains a NUL character");
    start_sockets();
    const addrinfo hints{.ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (const int code = getaddrinfo(name.c_str(), nullptr, &hints, &first); code != 0) {
        return fail(resolver_error(code));
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(first, &freeaddrinfo);

    std::vector<IpAddress> addresses;
    for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            addresses.emplace_back(std::bit_cast<Ipv4>(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr));
        } else if (entry->ai_family == AF_INET6) {
            addresses.emplace_back(std::bit_cast<Ipv6>(reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr));
        }
    }
    return addresses;
}

}  // namespace tw::platform
