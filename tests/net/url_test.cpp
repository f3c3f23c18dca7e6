/*
 * Feeds tables of addresses to `parse_url`: those it accepts are checked for their origin and for
 * whether they count as secure, the others must give an error.
 */
#include "net/url.h"

#include "support/results.h"

namespace tw::net {
namespace {

TEST(Url, OnlyHttpsAndTheThreeLocalHostsAreSecure) {
    // The origin is in lower case and drops the path and the scheme's default port (443 for https,
    // 80 for http). The host must match as a whole, and a local host does not make ftp secure.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"HTTPS://Example.org:443/a?b#c", "https://example.org", true},
        {"http://localhost:8080", "http://localhost:8080", true},
        {"http://[::1]:80/", "http://[::1]", true},
        {"http://localhost.example.net", "http://localhost.example.net", false},
        {"http://example.net#@localhost", "http://example.net", false},
        {"ftp://127.0.0.1", "ftp://127.0.0.1", false},
    };
    for (const auto& [text, origin, secure] : cases) {
        const auto url = test::must(parse_url(text));
        EXPECT_EQ(url.origin(), origin);
        EXPECT_EQ(url.is_secure(), secure) << text;
    }
}

TEST(Url, WhatCouldBeReadAsAnotherHostIsRefused) {
    // Among these are a name before "@", a backslash, a percent escape in the host, an empty port
    // and one past 65535.
    for (const auto* text : {"",
                             "://a",
                             "example.org",
                             "http://",
                             "http://localhost@evil.example",
                             "http://a\\b",
                             "http://local%68ost",
                             "http://a:65536",
                             "http://a:",
                             "http://[::1",
                             " http://a",
                             "http://a/\n"}) {
        EXPECT_FALSE(parse_url(text)) << text;
    }
}

}  // namespace
}  // namespace tw::net
