/*
 * Looks up paths in a small table of compressed assets and checks the body, the type and the
 * security policy of what is served. An unknown path gets the index page, and a document gets the
 * policy with the hashes of its own scripts. The last test runs over the assets built into the
 * program.
 */
#include "shell/assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "shell/embedded.h"

namespace tw::shell {
namespace {

using namespace std::string_view_literals;
using testing::HasSubstr;
using testing::StartsWith;

// Each stream holds one uncompressed byte: the letter in its middle.
constexpr std::array kAssets{
    Asset{"/index.html", "\x0b\x00\x80i\x03"sv, 1, "'sha256-a' 'sha256-b'"},
    Asset{"/help.html", "\x0b\x00\x80h\x03"sv, 1, ""},
    Asset{"/help/index.html", "\x0b\x00\x80x\x03"sv, 1, ""},
    Asset{"/guide/index.html", "\x0b\x00\x80g\x03"sv, 1, ""},
    Asset{"/assets/app.js", "\x0b\x00\x80j\x03"sv, 1, ""},
    Asset{"/assets/app.css", "\x0b\x00\x80s\x03"sv, 1, ""},
    Asset{"/cut.js", "\x0b\x00\x80"sv, 1, ""},
};

// /help finds /help.html before /help/index.html, hence h and not x. A slash at the end makes no
// difference to a file, and /guide/ leads to the index in its folder. Whatever matches no key, the
// path with dots included, gets the main page.
TEST(Assets, APathFindsItsFileOrTheNearestDocument) {
    for (const auto& [path, expected] : {
             std::pair{"", "i text/html"},
             {"/", "i text/html"},
             {"/assets/app.js", "j text/javascript"},
             {"/assets/app.css/", "s text/css"},
             {"/help", "h text/html"},
             {"/guide/", "g text/html"},
             {"/assets/missing.js", "i text/html"},
             {"/../../etc/passwd", "i text/html"},
         }) {
        const auto response = serve_asset(kAssets, path, "").value();
        EXPECT_EQ(fmt::format("{} {}", response.body, response.content_type), expected) << path;
    }
}

// The hashes go right after 'self' in script-src and leave the other directives alone. The help
// page has none, so its policy is unchanged, and a script gets no policy.
TEST(Assets, OnlyADocumentCarriesThePolicyWithItsScriptHashes) {
    constexpr auto kPolicy = "default-src 'self'; script-src 'self'; object-src 'none';";
    EXPECT_EQ(serve_asset(kAssets, "/", kPolicy).value().content_security_policy,
              "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; object-src 'none';");
    EXPECT_EQ(serve_asset(kAssets, "/help", kPolicy).value().content_security_policy, kPolicy);
    EXPECT_EQ(serve_asset(kAssets, "/assets/app.js", kPolicy).value().content_security_policy, "");
}

TEST(Assets, ADamagedFileIsAnError) {
    EXPECT_EQ(serve_asset(kAssets, "/cut.js", "").error().text, "asset /cut.js is damaged");
}

TEST(Assets, TheEmbeddedPageNamesEveryEmbeddedEntryFile) {
    const auto page = serve_asset(embedded::assets(), "/", "script-src 'self'").value();
    EXPECT_THAT(page.content_security_policy, StartsWith("script-src 'self' 'sha256-"));
    for (const auto& asset : embedded::assets()) {
        EXPECT_TRUE(serve_asset(embedded::assets(), asset.key, "").has_value()) << asset.key;
        // These names differ from build to build, so the page has to name the very files embedded
        // with it, or it would ask for ones that are not there.
        if (asset.key.starts_with("/assets/index-")) {
            EXPECT_THAT(page.body, HasSubstr(std::string(asset.key)));
        }
    }
}

}  // namespace
}  // namespace tw::shell
