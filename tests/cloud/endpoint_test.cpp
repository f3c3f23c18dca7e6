#include "cloud/endpoint.h"

#include "base/product.h"
#include "cloud/client.h"
#include "cloud/tier.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::cloud {
namespace {

using platform::set_env;
using test::must;

std::string provider_with(std::string_view member) {
    return fmt::format(R"({{"models":{{"providers":{{"nimbra":{{{}}}}}}}}})", member);
}

TEST(Endpoint, TheBaseUrlComesFromTheFirstSourceThatHasOne) {
    const test::TempHome home;
    home.write("roaming/vavorodo/vavorodo.json", "{broken");
    EXPECT_FALSE(read_system_vavorodo_base_url());
    EXPECT_EQ(resolve_nimbra_base_url(), product::kCloudRoot);

    home.write("roaming/vavorodo/vavorodo.json", provider_with(R"("baseUrl":" https://own.example/v1 ")"));
    EXPECT_EQ(resolve_nimbra_base_url(), "https://own.example/v1");

    set_env("NIMBRA_BASE", " ");
    set_env("NIMBRA_URL", " https://given.example ");
    EXPECT_EQ(resolve_nimbra_base_url(), " https://given.example ");
}

TEST(Endpoint, TheKeyComesFromTheEnvironmentThenFromTheConfiguration) {
    const test::TempHome home;
    set_env(kKeyVariable, " ");
    home.write("roaming/Tidewell/chat.json", provider_with(R"("apiKey":{"source":"env"})"));
    EXPECT_EQ(test::error_of(read_nimbra_key()), "not logged in");

    home.write("roaming/Tidewell/chat.json", provider_with(R"("apiKey":"stored")"));
    EXPECT_EQ(must(read_nimbra_key()), "stored");

    set_env(kKeyVariable, " current\n");
    EXPECT_EQ(must(read_nimbra_key()), "current");
}

TEST(Endpoint, ConvertsBetweenRootAndApiBase) {
    using Case = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;
    for (const auto& [address, base, root, migrated] : std::vector<Case>{
             {" https://o/// ", "https://o/v1", "https://o", "https://o/v1"},
             {"https://o/v1/", "https://o/v1", "https://o", std::nullopt},
             {"https://o/v1/chat", "https://o/v1/chat", "https://o/v1/chat", std::nullopt},
             {"https://o/api", "https://o/api/v1", "https://o/api", std::nullopt},
             {"/", "/", "", std::nullopt},
         }) {
        EXPECT_EQ(ensure_v1_suffix(address), base);
        EXPECT_EQ(strip_v1_suffix(address), root);
        EXPECT_EQ(migrate_origin_base_url(address), migrated);
    }
}

TEST(CloudClient, SendsTheCurrentKeyAndNeverDoublesTheVersion) {
    const test::TempHome home;
    test::FakeServer server;
    server.on("POST /v1/tasks", 200, "{}");
    set_env("NIMBRA_BASE", server.url() + "/v1/");
    set_env(kKeyVariable, "key");

    must(must(signed_in_client()).fetch({.method = "POST", .path = "/v1/tasks", .body = "[]"}));
    const auto request = server.requests().at(0);
    EXPECT_EQ(net::find_header(request.headers, "Authorization"), "Bearer key");
    EXPECT_EQ(net::find_header(request.headers, "Content-Type"), "application/json");
    EXPECT_EQ(request.body, "[]");
}

TEST(Tier, WhatNamesNoTierIsFree) {
    for (const auto& [text, tier] : {std::pair{"StarterPlus", Tier::StarterPlus},
                                     {"PRO_PLUS", Tier::ProPlus},
                                     {"customer", Tier::Pro},
                                     {" pro", Tier::Free},
                                     {"gold", Tier::Free}}) {
        EXPECT_EQ(parse_tier(text), tier) << text;
    }
}

}  // namespace
}  // namespace tw::cloud
