#include "account/cached_creds.h"

#include "support/memory_credentials.h"
#include "support/results.h"

namespace tw::account {
namespace {

using test::error_of;
using test::must;

const std::string kKeyEntry = "com.velmoracloud.tidewell/cached-creds-key";
const std::string kEnvelopeEntry = "com.velmoracloud.tidewell/cached-creds";

TEST(CachedCreds, ComeBackOnlyForTheirEndpointAndOnlyUntilCleared) {
    test::MemoryCredentials store;
    const std::string password("p\0wörd", 7);
    must(stash_cached_creds(store, {"a@b", password}, "https://one"));

    const auto loaded = must(load_cached_creds(store, "https://one")).value();
    EXPECT_EQ(loaded.email, "a@b");
    EXPECT_EQ(loaded.password, password);
    EXPECT_EQ(error_of(load_cached_creds(store, "https://two")),
              "cached credentials were issued for https://one, not https://two");

    must(clear_cached_creds(store));
    EXPECT_TRUE(store.entries.copy().empty());
    EXPECT_FALSE(must(load_cached_creds(store, "https://one")));
}

TEST(CachedCreds, DamageAndALockedStoreAreErrors) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {kKeyEntry, "c2hvcnQ=", "keychain entry corrupt"},
        {kKeyEntry, std::string(43, 'A') + "=", "cached credentials failed to decrypt"},
        {kEnvelopeEntry, R"({"endpoint":"e","blob":"AAAA"})", "cached credentials failed to decrypt"},
        {kEnvelopeEntry, R"({"endpoint":"e"})", "invalid creds envelope: missing field `blob` at line 1 column 16"},
    };
    test::MemoryCredentials store;
    for (const auto& [entry, content, error] : cases) {
        must(stash_cached_creds(store, {"a@b", "pw"}, "e"));
        store.entries.lock()->at(entry) = content;
        EXPECT_EQ(error_of(load_cached_creds(store, "e")), error);
    }
    store.locked = true;
    EXPECT_EQ(error_of(load_cached_creds(store, "e")), "keychain unavailable: the keyring is locked");
}

}  // namespace
}  // namespace tw::account
