/*
 * Checks the answers to requests that Chromium makes for the web interface. A URL of the right
 * origin is looked up among the assets and answered with a status, headers and a base64 body; a
 * URL of another origin gets no answer. A page can also be made from given text, under a stricter
 * policy.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "base/encoding.h"
#include "base/json.h"
#include "shell/chromium/asset_requests.h"

namespace tw::shell::chromium {
namespace {

using namespace std::string_view_literals;

// Each stream holds one uncompressed byte: the letter in its middle.
constexpr std::array kAssets{
    Asset{"/index.html", "\x0b\x00\x80i\x03"sv, 1, "'sha256-a'"},
    Asset{"/assets/app.js", "\x0b\x00\x80j\x03"sv, 1, ""},
};

constexpr auto kPolicy = "script-src 'self'";

/// Status, headers and body, in one line.
std::string summary(const json::Value& answer) {
    // The headers are joined in the order they come, so the expected lines fix that order too.
    std::string text = fmt::format("{}", answer.at("responseCode").get<int>());
    for (const auto& header : answer.at("responseHeaders")) {
        text += fmt::format(" [{}: {}]", header.at("name").get<std::string>(), header.at("value").get<std::string>());
    }
    return text + " " + base64_decode(answer.at("body").get<std::string>()).value();
}

TEST(ChromiumAssetRequests, AnswersAsWebKitGtksSchemeDoes) {
    // The query and the fragment are cut off before the lookup, so app.js?v=2#top is app.js. A
    // missing page is answered with the index and status 200, along with the policy and hash of
    // the index.
    for (const auto& [url, expected] : {
             std::pair{"https://tidewell.localhost/index.html",
                       "200 [Content-Type: text/html] [Content-Security-Policy: script-src 'self' 'sha256-a'] i"},
             {"https://tidewell.localhost/assets/app.js?v=2#top", "200 [Content-Type: text/javascript] j"},
             {"https://tidewell.localhost/pages/missing",
              "200 [Content-Type: text/html] [Content-Security-Policy: script-src 'self' 'sha256-a'] i"},
             {"https://tidewell.localhost/",
              "200 [Content-Type: text/html] [Content-Security-Policy: script-src 'self' 'sha256-a'] i"},
         }) {
        EXPECT_EQ(summary(answer_asset_request(kAssets, url, kPolicy).value()), expected) << url;
    }
}

// The origin must match up to and including the slash after the host. Without that slash,
// tidewell.localhost.example would pass as well, and the last URL shows that the origin counts
// only at the start.
TEST(ChromiumAssetRequests, AnswersNoOtherOrigin) {
    for (const auto* url : {"https://tidewell.localhost.example/index.html",
                            "http://tidewell.localhost/index.html",
                            "https://tidewell.localhost",
                            "https://example.org/https://tidewell.localhost/"}) {
        EXPECT_FALSE(answer_asset_request(kAssets, url, kPolicy)) << url;
    }
}

// The policy forbids everything by default and allows inline styles alone, so a script in the
// given text would not run.
TEST(ChromiumAssetRequests, APageInPlaceOfAFailedOneMayRunNoScript) {
    EXPECT_EQ(summary(answer_with_page("<p>gone")),
              "200 [Content-Type: text/html; charset=utf-8] [Content-Security-Policy: default-src 'none'; "
              "style-src 'unsafe-inline'] <p>gone");
}

}  // namespace
}  // namespace tw::shell::chromium
