#include "account/session.h"

#include <future>
#include <latch>

#include "account/fake_cloud.h"
#include "account/settle.h"
#include "base/json.h"
#include "base/text.h"
#include "platform/folders.h"
#include "support/memory_credentials.h"

namespace tw::account {
namespace {

using namespace std::chrono_literals;
using platform::get_env;
using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kLogin = "POST /v1/users/login";
constexpr std::uint16_t kUnusedPort = 1;

class SessionTest : public CloudTest {
protected:
    SessionTest() { grant("first-token"); }

    void grant(std::string_view token) {
        server.on(kLogin, 200, fmt::format(R"({{"token":"{}","user":{{"email":"Ann@b","tier":"PRO"}}}})", token));
    }

    NimbraLoginInfo sign_in(bool remember = true) { return must(session.nimbra_login("ann@b", "pw", remember)); }

    [[nodiscard]] std::string chat_json() const { return must(platform::read_file(config.path())); }

    [[nodiscard]] std::string primary_model() const {
        return json::text_at(config.read(), {"agents", "defaults", "model", "primary"}).value_or("(none)");
    }

    /// A folder in its place makes the file unreadable and unwritable, even for the superuser.
    void break_chat_json() const {
        must(platform::remove_file(config.path()));
        must(platform::create_folders(config.path()));
    }

    test::MemoryCredentials keyring;
    std::atomic<bool> key_invalid = true;
    gateway::ConfigFile config{platform::chat_json_path()};
    gateway::Supervisor supervisor{config, {.port = kUnusedPort}};
    Subscription subscription{config};
    Session session{config, supervisor, subscription, keyring, key_invalid};
};

TEST_F(SessionTest, SignInPutsTheKeyAndTheTierInPlaceWithoutWaitingForAGatewayThatIsNotThere) {
    EXPECT_EQ(json::compact(must(session.nimbra_login(" ann@b ", " pw", true))),
              R"({"token":"first-token","email":"Ann@b","tier":"PRO","endpoint":")" + server.url() + R"("})");

    EXPECT_EQ(server.requests(kLogin).at(0).body, R"({"email":"ann@b","password":" pw"})");
    EXPECT_EQ(get_env(cloud::kKeyVariable), "first-token");
    EXPECT_EQ(get_env("TW_USER_TIER"), "pro");
    EXPECT_THAT(chat_json(), testing::AllOf(HasSubstr(R"("apiKey": "first-token")"), HasSubstr("memorySearch")));
    EXPECT_FALSE(key_invalid);
    EXPECT_THAT(home.log(), Not(testing::AnyOf(HasSubstr("settle"), HasSubstr("first-token"))));
}

TEST_F(SessionTest, ARefusedSignInSaysWhyAndChangesNothing) {
    EXPECT_EQ(error_of(session.nimbra_login("ann", "pw", true)), "Please enter a valid email address.");
    EXPECT_EQ(error_of(session.nimbra_login("ann@b", "", true)), "Password cannot be empty.");
    EXPECT_TRUE(server.requests().empty());

    const auto umlauts = [](std::size_t count) { return replace_all(std::string(count, '.'), ".", "ä"); };
    const std::string no_token = "Login succeeded but no token in response. Server said: ";
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {401, umlauts(1000), "Login request failed: HTTP 401 — " + umlauts(300)},
        {200, "<html>", "Login response could not be parsed: expected value at line 1 column 1"},
        {200, R"({"token":" "})", no_token + R"({"token":" "})"},
        {200, '"' + umlauts(500) + '"', no_token + '"' + umlauts(199)},
    };
    for (const auto& [status, body, error] : cases) {
        server.on(kLogin, status, body);
        EXPECT_EQ(error_of(session.nimbra_login("ann@b", "pw", true)), error);
    }
    EXPECT_EQ(error_of(cloud::read_nimbra_key()), "not logged in");
    EXPECT_TRUE(keyring.entries.copy().empty());
    EXPECT_TRUE(key_invalid);
}

TEST_F(SessionTest, AKeyThatCannotBeWrittenFailsASignInAndASignOutButNotASilentSignIn) {
    const auto written = "Login succeeded but provider config could not be written: ";
    break_chat_json();
    EXPECT_THAT(error_of(session.nimbra_login("ann@b", "pw", true)), StartsWith(written));
    EXPECT_EQ(get_env(cloud::kKeyVariable), std::nullopt);
    EXPECT_TRUE(key_invalid);
    EXPECT_TRUE(keyring.entries.copy().empty());

    must(platform::remove_tree(config.path()));
    sign_in();
    break_chat_json();
    grant("second-token");
    EXPECT_THAT(error_of(session.nimbra_login("ann@b", "pw", true)), StartsWith(written));
    EXPECT_EQ(get_env(cloud::kKeyVariable), "first-token");
    EXPECT_TRUE(must(session.silent_relogin()));
    EXPECT_EQ(get_env(cloud::kKeyVariable), "second-token");

    EXPECT_THAT(error_of(session.nimbra_logout()),
                StartsWith("Still signed in: the key could not be removed from chat.json: "));
    EXPECT_EQ(get_env(cloud::kKeyVariable), "second-token");
    EXPECT_FALSE(key_invalid);
    EXPECT_FALSE(keyring.entries.copy().empty());
}

TEST_F(SessionTest, ASecondAccountSeesNothingOfTheFirst) {
    sign_in();
    report_tier("pro");
    server.on(kQuotaQuery, 200, R"({"used":7})");
    EXPECT_EQ(must(subscription.get_user_info()).cache_age, "freshly fetched from Nimbra");
    must(subscription.get_tier());
    must(subscription.get_quota());

    server.on(kLogin, 200, R"({"token":"other"})");
    report_tier("free");
    server.on(kQuotaQuery, 200, "{}");
    const auto login = must(session.nimbra_login(" bob@b", "pw", false));
    EXPECT_EQ(login.email + " " + login.tier, "bob@b free");
    EXPECT_EQ(must(subscription.get_tier()).tier, cloud::Tier::Free);
    EXPECT_EQ(must(subscription.get_quota()).used, 0);
    EXPECT_FALSE(must(session.silent_relogin()));
}

TEST_F(SessionTest, ARejectedKeyIsRenewedFromTheCachedCredentialsButOnlyAtTheirEndpoint) {
    sign_in();
    grant("second-token");
    session.nimbra_401_detector("status=401");
    EXPECT_EQ(server.requests(kLogin).at(1).body, R"({"email":"Ann@b","password":"pw"})");
    EXPECT_THAT(chat_json(), HasSubstr("second-token"));
    EXPECT_THAT(home.log(), HasSubstr("NIMBRA 401 detector: silent_relogin succeeded for Ann@b (tier=PRO)"));

    server.on(kLogin, 401, "no");
    EXPECT_EQ(error_of(session.silent_relogin()), "silent relogin HTTP failed: HTTP 401 — no");
    EXPECT_EQ(get_env(cloud::kKeyVariable), "second-token");
    platform::set_env("NIMBRA_API_URL", test::kDeadUrl);
    EXPECT_THAT(error_of(session.silent_relogin()),
                StartsWith("failed to load cached credentials: cached credentials were issued for "));
}

TEST_F(SessionTest, AKeyRejectedAtStartUpIsRenewedQuietlyOrElseTheUserIsToldToSignIn) {
    const std::string expired = "[tidewell] ⚠️  Your NIMBRA session has expired.";
    server.on(kAccountQuery, 401, "{}");
    for (const bool remember : {true, false}) {
        sign_in(remember);
        grant("second-token");
        testing::internal::CaptureStderr();
        session.validate_nimbra_key_at_startup({});
        const auto printed = testing::internal::GetCapturedStderr();

        if (remember) {
            EXPECT_THAT(printed, Not(HasSubstr(expired)));
            EXPECT_EQ(get_env(cloud::kKeyVariable), "second-token");
            EXPECT_FALSE(key_invalid);
        } else {
            EXPECT_THAT(printed, HasSubstr(expired));
            EXPECT_EQ(get_env(cloud::kKeyVariable), std::nullopt);
            EXPECT_TRUE(key_invalid);
        }
        grant("first-token");
    }
}

TEST_F(SessionTest, ASilentSignInInFlightCannotUndoASignOut) {
    sign_in();
    std::latch asked(1);
    std::latch may_answer(1);
    server.on(kLogin, [&](const net::IncomingRequest& /*request*/) {
        asked.count_down();
        may_answer.wait();
        return net::HttpResponse{.body = R"({"token":"late-token"})"};
    });
    auto renewal = std::async(std::launch::async, [&] { return session.silent_relogin(); });
    asked.wait();
    auto sign_out = std::async(std::launch::async, [&] { return session.nimbra_logout(); });
    // Long enough for a sign-out that did not wait its turn to be over.
    sign_out.wait_for(100ms);
    may_answer.count_down();
    must(renewal.get());
    must(sign_out.get());

    EXPECT_EQ(error_of(cloud::read_nimbra_key()), "not logged in");
    EXPECT_THAT(chat_json(), Not(HasSubstr("-token")));
    EXPECT_TRUE(keyring.entries.copy().empty());
    EXPECT_TRUE(key_invalid);
}

TEST_F(SessionTest, AnUnavailableKeyringFailsASignOutOnlyWhenItHoldsThePassword) {
    keyring.locked = true;
    sign_in();
    must(session.nimbra_logout());

    keyring.locked = false;
    sign_in();
    keyring.locked = true;
    EXPECT_THAT(error_of(session.nimbra_logout()),
                StartsWith("Signed out, but the saved password could not be removed"));
    EXPECT_EQ(error_of(cloud::read_nimbra_key()), "not logged in");
}

TEST_F(SessionTest, StartUpPurgesTheKeyOnlyWhenTheServiceRejectsIt) {
    for (const auto& [status, purged] : {std::pair(200, false), {500, false}, {404, false}, {401, true}, {403, true}}) {
        sign_in(false);
        server.on(kAccountQuery, status, "not JSON");
        session.validate_nimbra_key_at_startup({});
        EXPECT_EQ(!cloud::read_nimbra_key(), purged) << status;
        EXPECT_EQ(key_invalid, purged) << status;
        EXPECT_EQ(subscription.resolve_tier_at_startup({}), std::nullopt) << status;
    }
}

TEST_F(SessionTest, StartUpRenewsARejectedKeyFromTheCachedCredentials) {
    sign_in();
    server.on(kAccountQuery, 401, "expired");
    grant("second-token");
    session.validate_nimbra_key_at_startup({});
    EXPECT_EQ(must(cloud::read_nimbra_key()), "second-token");
    EXPECT_THAT(chat_json(), HasSubstr(R"("apiKey": "second-token")"));
    EXPECT_FALSE(key_invalid);

    // Credentials that no longer sign in leave the user signed out, as without any.
    server.on(kLogin, 401, "wrong password");
    session.validate_nimbra_key_at_startup({});
    EXPECT_EQ(error_of(cloud::read_nimbra_key()), "not logged in");
    EXPECT_TRUE(key_invalid);
    EXPECT_EQ(server.requests(kLogin).size(), 3);
}

TEST_F(SessionTest, WithAnEmptyTierCacheTheLastPublishedTierHolds) {
    sign_in();
    const auto paid_model = primary_model();
    server.on(kQuotaQuery, 200, R"({"used":800,"limit":1000})");
    EXPECT_EQ(must(subscription.get_nudge()).kind, NudgeKind::Paid80);
    must(subscription.set_tier_defaults(std::nullopt));
    EXPECT_EQ(primary_model(), paid_model);

    subscription.apply_tier_change("no such tier");
    EXPECT_EQ(must(subscription.get_nudge()).kind, NudgeKind::Free500);
    EXPECT_EQ(server.requests(kQuotaQuery).size(), 2);
    EXPECT_NE(primary_model(), paid_model);

    report_tier("starter_plus");
    EXPECT_FALSE(must(subscription.refresh_tier()).from_cache);
    EXPECT_EQ(get_env("TW_USER_TIER"), "starter_plus");
    const auto info = must(subscription.get_user_info());
    EXPECT_EQ(info.tier + ", " + info.cache_age, "starterplus, cached (under 5 min old)");
}

TEST_F(SessionTest, OnlyForceReplacesTheUsersOwnModel) {
    sign_in();
    const auto seeded = primary_model();
    {
        auto edit = must(config.edit());
        edit.document()["agents"]["defaults"]["model"]["primary"] = "mine/own";
        must(edit.save());
    }
    EXPECT_FALSE(must(subscription.set_tier_defaults(false)));
    EXPECT_EQ(primary_model(), "mine/own");
    EXPECT_TRUE(must(subscription.set_tier_defaults(true)));
    EXPECT_EQ(primary_model(), seeded);

    break_chat_json();
    EXPECT_THAT(error_of(subscription.set_tier_defaults(true)), StartsWith("set_tier_defaults: "));
}

TEST_F(CloudTest, TheSettleNeedsSixAnswersInARowAndGivesUpQuietly) {
    std::atomic<int> probes = 0;
    // The first probe is the wait for readiness; the sixth comes after four in a row.
    server.on("GET /", [&](const auto& /*request*/) { return net::HttpResponse{.status = ++probes == 6 ? 503 : 200}; });
    settle_gateway(server.port(), {.pause = 0ms});
    EXPECT_EQ(probes, 12);
    EXPECT_THAT(home.log(), testing::AllOf(HasSubstr("consecutive_ok=4"), HasSubstr("stable-window OK (6/6")));

    settle_gateway(server.port(), {.stable = 0ms});
    EXPECT_THAT(home.log(), HasSubstr("stable-window incomplete"));
    server.on("GET /", 503, "");
    settle_gateway(server.port(), {.ready = 1ms});
    EXPECT_THAT(home.log(), HasSubstr("wait_for_gateway_ready TIMEOUT"));
}

}  // namespace
}  // namespace tw::account
