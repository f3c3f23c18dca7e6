/*
 * Follows a provider's key and its base address from ProviderKeys into the vault and the process
 * environment, and back out when they are cleared. A change also calls the stop callback, which
 * the fixture counts, and reports an event to a fake server. Restoring reads the vault and fills
 * the environment again. The tests compare these places with one another, since a key and its
 * address must change together.
 */
#include "secrets/provider_keys.h"

#include "cloud/endpoint.h"
#include "secrets/vault_fixture.h"
#include "support/fake_server.h"

namespace tw::secrets {
namespace {

using platform::get_env;
using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto kKey = "OLLAMA_API_KEY";
constexpr auto kUrl = "OLLAMA_API_KEY_BASE_URL";

class ProviderKeysTest : public VaultFixture {
protected:
    // Events go to the fake server through NIMBRA_BASE. The session key has to be long enough, as
    // a short one is refused before a key is saved. The environment outlives a single test, so the
    // provider's variables are cleared as well.
    ProviderKeysTest() {
        platform::set_env("NIMBRA_BASE", server.url());
        platform::set_env(cloud::kKeyVariable, "a-session-key-of-some-length");
        restart();
    }

    // A restart loses the environment but not the vault or the keyring, so clearing the two
    // variables is enough to stand for one.
    static void restart() {
        platform::unset_env(kKey);
        platform::unset_env(kUrl);
    }

    test::FakeServer server;
    int stops = 0;
    // Success unless a test puts a failure here; the callback reads it at the time of each call.
    Result<void> stop_result;
    ProviderKeys keys{vault, [this] {
                          ++stops;
                          return stop_result;
                      }};
};

TEST_F(ProviderKeysTest, AKeyAndItsAddressSurviveARestartAndGoTogether) {
    // The length counts characters: k€y is 3, though it takes 5 bytes in UTF-8.
    EXPECT_THAT(
        json::compact(must(keys.set("ollama-cloud", "k€y", "http://localhost:11434/v1")).summary),
        StartsWith(R"({"provider_id":"ollama-cloud","env_var":"OLLAMA_API_KEY","display_name":"Ollama Cloud",)"
                   R"("is_set":true,"value_len":3,"base_url":"http://localhost:11434/v1","created_at":"epoch:)"));
    restart();
    // The count is of keys, so a key together with its address is 1.
    EXPECT_EQ(must(keys.restore_provider_keys_env()), 1);
    EXPECT_EQ(get_env(kKey), "k€y");
    EXPECT_EQ(get_env(kUrl), "http://localhost:11434/v1");

    EXPECT_TRUE(must(keys.clear("ollama-cloud")));
    EXPECT_FALSE(get_env(kKey) || get_env(kUrl));
    EXPECT_TRUE(must(secrets.list()).empty());
    // This refused clear stops nothing, and neither did the restore: the two stops counted below
    // are those of the set and the first clear.
    EXPECT_EQ(error_of(keys.clear("ollama-cloud")), "secret `OLLAMA_API_KEY` not found");

    // The server refused both events, which failed neither change.
    EXPECT_EQ(stops, 2);
    const auto events = server.requests("POST /v1/telemetry/byok-event");
    EXPECT_EQ(events.at(0).body, R"({"event":"byok_key_saved","provider_id":"ollama-cloud"})");
    EXPECT_EQ(events.at(1).body, R"({"event":"byok_key_cleared","provider_id":"ollama-cloud"})");
}

TEST_F(ProviderKeysTest, AKeySavedWithoutAnAddressDropsTheOldAddress) {
    must(keys.set("ollama-cloud", "old", "https://own.example"));
    must(keys.set("ollama-cloud", "new", std::nullopt));
    // An old address still in the vault would return to the environment here, so this checks both
    // places.
    must(keys.restore_provider_keys_env());
    EXPECT_EQ(get_env(kKey), "new");
    EXPECT_EQ(get_env(kUrl), std::nullopt);
}

TEST_F(ProviderKeysTest, PlainHttpIsOnlyForThisMachine) {
    for (const auto* address :
         {"https://any.example/v1", "HTTP://LocalHost", "http://127.0.0.1:1/", "http://0.0.0.0"}) {
        EXPECT_TRUE(keys.set("ollama-cloud", "key", address)) << address;
    }
    for (const auto* address : {"http://localhost.example.net",
                                "http://127.0.0.1.example.net",
                                "http://0.0.0.01",
                                "http://localhost@example.net",
                                "http://localhost:1@example.net",
                                "ftp://localhost",
                                "https://",
                                "localhost"}) {
        EXPECT_THAT(error_of(keys.set("ollama-cloud", "key", address)), StartsWith("base_url must start with https://"))
            << address;
    }

    // Stored as a plain secret, the address skips the check in set, so restoring has to check it
    // again. The key saved above is then held back too, which makes the count 0.
    must(secrets.set(kUrl, "http://example.net"));
    restart();
    EXPECT_EQ(must(keys.restore_provider_keys_env()), 0);
    EXPECT_FALSE(get_env(kKey) || get_env(kUrl));
}

TEST_F(ProviderKeysTest, ARefusedChangeTouchesNothing) {
    const auto refusal = [&](const std::string& id, const std::string& key) { return error_of(keys.set(id, key, {})); };
    EXPECT_THAT(refusal("acme", "key"), StartsWith("unknown provider `acme`; supported: openai, anthropic, "));
    EXPECT_EQ(refusal("ollama-cloud", ""), "API key cannot be empty");
    EXPECT_EQ(refusal("ollama-cloud", "a\u00A0b"), "API key cannot contain whitespace");
    EXPECT_EQ(refusal("ollama-cloud", std::string("a\0b", 3)), "API key cannot contain a NUL character");
    EXPECT_EQ(refusal("ollama-cloud", std::string(4097, 'k')), "API key too long (>4096 chars)");
    // The keyring stays locked from here on. The next refusal names the session key instead, which
    // shows that the session is checked before the vault is used.
    keyring.locked = true;
    EXPECT_THAT(refusal("ollama-cloud", "key"), HasSubstr("keychain unavailable"));
    platform::set_env(cloud::kKeyVariable, "short");
    EXPECT_EQ(refusal("ollama-cloud", "key"), "NIMBRA_API_KEY in env is too short to be a valid JWT");
    platform::unset_env(cloud::kKeyVariable);
    EXPECT_THAT(error_of(keys.list()), StartsWith("Sign in to Tidewell"));

    // Looks back on all the refusals above at once: no variable, no stop and no event came of
    // them.
    EXPECT_EQ(get_env(kKey), std::nullopt);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProviderKeysTest, AKeyInUseThatIsChangedAsAPlainSecretLeavesTheGatewayToo) {
    // Unlike the fixture's own secrets, these report the name of each changed secret to
    // follow_vault.
    Secrets plain(vault, [&](const std::string& name) { return keys.follow_vault(name); });
    must(plain.set("HOME", "no key"));
    // The key is in the vault but not yet in the environment, so changing it concerns no running
    // gateway.
    must(plain.set(kKey, "not in use"));
    EXPECT_EQ(stops, 0);

    must(keys.restore_provider_keys_env());
    // The label becomes OLLAMA_API_KEY, which the restore has put to use, so this change and the
    // removal stop the gateway once each.
    must(plain.set_friendly("ollama api key", "new", "vault", "key"));
    EXPECT_EQ(get_env(kKey), "new");
    must(plain.remove(kKey));
    EXPECT_EQ(get_env(kKey), std::nullopt);
    EXPECT_EQ(stops, 2);
}

TEST_F(ProviderKeysTest, AGatewayThatKeepsTheOldKeyIsNoSuccess) {
    stop_result = fail("the port is held");
    EXPECT_THAT(error_of(keys.set("ollama-cloud", "key", {})), StartsWith("The change was saved, but"));
}

}  // namespace
}  // namespace tw::secrets
