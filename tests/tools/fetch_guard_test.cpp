/*
 * Checks where a fetch may connect: the host is taken out of the URL, read as an address or
 * resolved, and each address is judged. A fake resolver replaces DNS, so the outcome depends on
 * the URL and the approval alone. A name that reaches the resolver without being known there ends
 * in ": unknown", which tells it apart from one refused earlier.
 */
#include "tools/fetch_guard.h"

#include <future>

#include "support/results.h"

namespace tw::tools {
namespace {

using Addresses = std::vector<platform::IpAddress>;

Result<Addresses> fake_dns(const std::string& name) {
    const auto ip = [](const char* text) { return platform::parse_ip_address(text).value(); };
    if (name == "site.example") return Addresses{ip("2606:4700::1"), ip("8.8.8.8")};
    if (name == "mixed.example") return Addresses{ip("8.8.8.8"), ip("10.0.0.1")};
    if (name == "empty.example") return Addresses{};
    return fail("unknown");
}

/// Where the fetch would connect, or why it may not.
std::string verdict(const std::string& url, bool allow_private = false) {
    const auto target = check_fetch_target(url, allow_private, {fake_dns});
    if (target) return "to " + platform::format_ip_address(target->address);
    const auto& error = target.error();
    // An error without a label is a complete message; with one, the text is the address and the
    // label its class.
    return error.label.empty() ? error.text : fmt::format("{} is {}", error.text, error.label);
}

TEST(FetchGuard, SeesLoopbackInEverySpelling) {
    // 2130706433 is 127 × 2^24 + 1, and 0177 is octal for 127. In a shorter form the last part
    // fills the remaining bytes, so 127.1 is 127.0.0.1. What stands before "@" is not the host.
    for (const std::string host : {"127.0.0.1:80",
                                   "2130706433",
                                   "0x7F000001",
                                   "0177.0.0.1",
                                   "0x7f.1",
                                   "127.1",
                                   "127.0.1",
                                   "[127.0.0.1]",
                                   "site.example@127.0.0.1:+80"}) {
        EXPECT_EQ(verdict("http://" + host + "/"), "127.0.0.1 is loopback") << host;
    }
}

TEST(FetchGuard, JudgesEachHost) {
    const std::pair<std::string, const char*> cases[] = {
        {"100.100.100.200", "100.100.100.200 is cloud metadata (Alibaba)"},
        {"169.254.169.254", "169.254.169.254 is cloud metadata (instance credentials)"},
        {"100.127.255.255", "100.127.255.255 is shared address space (CGNAT)"},
        {"100.128.0.1", "to 100.128.0.1"},
        {"172.31.0.1", "172.31.0.1 is private (RFC1918)"},
        {"172.32.0.1", "to 172.32.0.1"},
        {"01200000001", "10.0.0.1 is private (RFC1918)"},
        {"0144.0144.25800", "100.100.100.200 is cloud metadata (Alibaba)"},
        {"0xA9.0xFEA9FE", "169.254.169.254 is cloud metadata (instance credentials)"},
        {"0", "0.0.0.0 is reserved (this network)"},
        {"255.255.255.255", "255.255.255.255 is broadcast"},
        {"[::1]x", "::1 is loopback"},
        {"[fd00::1]:80", "fd00::1 is unique local (fc00::/7)"},
        {"[febf::1]", "febf::1 is link-local"},
        {"[::ffff:7f00:1]", "::ffff:127.0.0.1 is IPv4-mapped private address"},
        {"[::ffff:8.8.8.8]", "to ::ffff:8.8.8.8"},
        {"[64:ff9b:1:2::10.0.0.1]", "64:ff9b:1:2::a00:1 is NAT64-mapped private address"},
        {"[::1", "malformed IPv6 authority"},
        {"user@:80", "empty host"},
        {"...", "empty hostname"},
        {"NAS.home.arpa.", "nas.home.arpa"},
        {"host.localdomain", "host.localdomain: unknown"},
        {"site.example:99999", "site.example:99999: unknown"},
        {"empty.example", "empty.example resolved to no addresses"},
        {"mixed.example", "10.0.0.1 is private (RFC1918)"},
        {"site.example?@127.0.0.1", "to 8.8.8.8"},
    };
    for (const auto& [host, expected] : cases) {
        EXPECT_EQ(verdict("https://" + host), expected);
    }
}

TEST(FetchGuard, ReadsANumericHostAsTheUrlStandardDoes) {
    // Beside each host, what the URL Standard makes of it: an address, a failure, or a name, which it keeps.
    const std::pair<std::string, std::string> cases[] = {
        {"8.8.8.8", "8.8.8.8"},
        {"8.8.2056", "8.8.8.8"},
        {"8.526344", "8.8.8.8"},
        {"134744072", "8.8.8.8"},
        {"010.010.010.010", "8.8.8.8"},
        {"0x8.0X8.0x08.8", "8.8.8.8"},
        {"8.192.", "8.0.0.192"},
        {"1.256", "1.0.1.0"},
        {"1.2.65535", "1.2.255.255"},
        {"1.0XAbC", "1.0.10.188"},
        {"1.0x", "1.0.0.0"},
        {"0x", "0.0.0.0"},
        {"0X.0x.0", "0.0.0.0"},
        {"4294967295", "255.255.255.255"},
        {"0xffffffff", "255.255.255.255"},
        {"000000000000000000000000000001", "0.0.0.1"},
        {"0029.007.0376", "failure"},
        {"09", "failure"},
        {"08.1", "failure"},
        {"1.2.3.09", "failure"},
        {"1.2.3.4.5", "failure"},
        {"1.2.3.4.5.", "failure"},
        {"256.1", "failure"},
        {"0x100.1", "failure"},
        {"1.2.3.256", "failure"},
        {"1.2.65536", "failure"},
        {"4294967296", "failure"},
        {"0x100000000", "failure"},
        {"99999999999999999999999", "failure"},
        {"example.com.1", "failure"},
        {"a.0x1", "failure"},
        {"1..2", "failure"},
        {".1", "failure"},
        {"8.8.8.8..", "8.8.8.8.."},
        {"10.1.x", "10.1.x"},
        {"0xg", "0xg"},
        {"1.0xg", "1.0xg"},
        {"00x1", "00x1"},
        {"+134744072", "+134744072"},
        {"0x0x8080808", "0x0x8080808"},
    };
    for (const auto& [host, reading] : cases) {
        std::string expected = reading + ": unknown";
        if (reading == "failure") expected = "invalid IPv4 address";
        // Tried last, so an address overrides the assumption that the host is a name.
        if (platform::parse_ip_address(reading)) expected = "to " + reading;
        EXPECT_EQ(verdict("http://" + host + ":8080/", true), expected) << host;
    }
}

// With approval, a mixed host connects and a .local name goes on to the resolver, but a scheme
// such as file is still refused.
TEST(FetchGuard, ApprovalLiftsOnlyTheBlocking) {
    EXPECT_EQ(verdict("http://mixed.example", true), "to 8.8.8.8");
    EXPECT_EQ(verdict("http://printer.local", true), "printer.local: unknown");
    EXPECT_EQ(verdict("FILE:///etc/passwd", true), "file");
}

TEST(FetchGuard, DropsTheUserNameFromTheUrl) {
    EXPECT_EQ(test::must(check_fetch_target(" HTTP://a@127.0.0.1@site.example:81/B?c ", false, {fake_dns})).url,
              "http://site.example:81/B?c");
}

TEST(FetchGuard, AbandonsASilentResolver) {
    // No value is ever set, so the resolver waits until release is destroyed at the end of the
    // test, which makes the shared state ready. The callable holds its own share of that state, so
    // it can outlast the call that gave up on it.
    std::promise<void> release;
    const auto silent = [released = release.get_future().share()](const std::string&) {
        released.wait();
        return Result<Addresses>();
    };
    EXPECT_EQ(test::error_of(check_fetch_target("http://site.example", false, {silent, Duration(1)})),
              "site.example: DNS resolution timed out after 0s");
}

}  // namespace
}  // namespace tw::tools
