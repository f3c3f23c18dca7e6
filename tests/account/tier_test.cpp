#include "account/fake_cloud.h"
#include "account/nudge.h"
#include "account/tier_gate.h"

namespace tw::account {
namespace {

using namespace std::chrono_literals;
using cloud::Tier;
using test::error_of;
using test::must;
using testing::EndsWith;
using testing::StartsWith;

class CacheTest : public CloudTest {
protected:
    std::chrono::steady_clock::time_point time;
    TierCache tiers{[this] { return time; }};
    QuotaCache quota{[this] { return time; }};
    cloud::Client client{server.url(), "the-key"};
};

TEST_F(CacheTest, TheAccountIsKeptForFiveMinutesAndOnlyADowngradeCountsAsAChange) {
    server.on(kAccountQuery, 200, R"({"tier":"Pro_Plus","email":"a@b","name":"Ann","extra":[1]})");
    EXPECT_EQ(json::compact(must(tiers.cached_auth_me(client))),
              R"({"tier":"pro_plus","plan_code":null,"email":"Ann","from_cache":false,"tier_changed":false})");
    EXPECT_EQ(net::find_header(server.requests().at(0).headers, "Authorization"), "Bearer the-key");

    report_tier("starter");
    time += 299s;
    EXPECT_TRUE(must(tiers.cached_auth_me(client)).from_cache);
    time += 1s;
    EXPECT_TRUE(must(tiers.cached_auth_me(client)).tier_changed);
    report_tier("team");
    EXPECT_FALSE(must(tiers.fetch_auth_me(client)).tier_changed);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(CacheTest, AFailedQueryNamesItsPathAndLeavesTheCache) {
    report_tier("pro");
    must(tiers.fetch_auth_me(client));

    server.on(kAccountQuery, 401, "");
    EXPECT_EQ(error_of(tiers.fetch_auth_me(client)), "/v1/auth/me: " + server.url() + "/v1/auth/me: status code 401");
    server.on(kAccountQuery, 200, "{}");
    EXPECT_THAT(error_of(tiers.fetch_auth_me(client)), StartsWith("parse /v1/auth/me: missing field `tier`"));
    EXPECT_EQ(tiers.cached_tier(), Tier::Pro);
}

TEST_F(CacheTest, TheQuotaIsKeptForThirtySeconds) {
    server.on(kQuotaQuery, 200, "{}");
    EXPECT_EQ(json::compact(must(quota.fetch_quota_cached(client))), R"({"used":0,"limit":0,"messages":[]})");

    server.on(kQuotaQuery, 200, R"({"used":-1})");
    time += 29s;
    must(quota.fetch_quota_cached(client));
    time += 1s;
    EXPECT_THAT(error_of(quota.fetch_quota_cached(client)), StartsWith("parse /v1/usage/quota: invalid value"));
}

TEST_F(CacheTest, TheGateLetsOnlyAVerifiedPaidTierThrough) {
    const auto refusal = [&] {
        tiers.clear_tier_cache();
        const auto passed = require_paid_tier(tiers);
        return passed ? "passed with " + passed->token : passed.error().code + " " + passed.error().tier;
    };
    EXPECT_EQ(refusal(), "not_logged_in unknown");
    hold_key();
    EXPECT_EQ(refusal(), "tier_fetch_failed unknown");
    report_tier("gold");
    EXPECT_EQ(refusal(), "paid_tier_required free");
    report_tier("starter");
    EXPECT_EQ(refusal(), "passed with the-key");
}

TEST(Nudge, TheLevelFollowsTierAndUsage) {
    using enum NudgeKind;
    const std::vector<std::tuple<Tier, std::uint64_t, std::uint64_t, NudgeKind>> cases = {
        {Tier::Free, 499, 0, None},
        {Tier::Free, 500, 0, Free500},
        {Tier::Free, 999, 0, Free500},
        {Tier::Free, 1000, 0, Free1000},
        {Tier::Free, 100, 100, FreeCap},
        {Tier::Pro, 5000, 0, None},
        {Tier::Pro, 79, 100, None},
        {Tier::Starter, 800, 1000, Paid80},
        {Tier::Pro, 95, 100, Paid95},
        {Tier::Pro, 100, 100, Paid100},
    };
    for (const auto& [tier, used, limit, kind] : cases) {
        EXPECT_EQ(pick_nudge(tier, {used, limit, {}}).kind, kind) << used << " of " << limit;
    }
}

TEST(Nudge, TheServicesTextForTheAudienceComesFirstThenAnyOfItsKindThenOurs) {
    const auto nudge = [](std::vector<QuotaMessage> messages) {
        return json::compact(pick_nudge(Tier::Free, {600, 0, std::move(messages)}));
    };
    EXPECT_EQ(nudge({{"soft", "paid", "A"}, {"soft", "free", "B"}}),
              R"({"kind":"free500","used":600,"limit":0,"text":"B","from_server":true})");
    EXPECT_THAT(nudge({{"soft", {}, "A"}, {"soft", "paid", "B"}}), EndsWith(R"("A","from_server":false})"));
    EXPECT_THAT(nudge({{"Soft", "free", "A"}}), EndsWith(R"(unlimited usage.","from_server":false})"));
}

}  // namespace
}  // namespace tw::account
