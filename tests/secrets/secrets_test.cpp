/*
 * Covers what callers do with secrets: name them, store them under a lifetime, list them and
 * expand placeholders in a text. A secret lives either in the vault file or only in memory, and
 * expansion looks in memory first. The tests follow one value through these calls and check that
 * errors, listings and the audit log give away no more than a name.
 */
#include "base/text.h"
#include "secrets/names.h"
#include "secrets/vault_fixture.h"

namespace tw::secrets {
namespace {

using test::error_of;
using test::must;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using SecretsTest = VaultFixture;

// What expand puts in place of a name it can't find: a marked text between zero-width spaces, not
// an error. The mark differs from a placeholder, so expanding the result again would leave it
// alone.
std::string unknown(const std::string& name) {
    return "\u200B<<unknown-secret:" + name + ">>\u200B";
}

TEST(Names, EveryLabelGivesAValidName) {
    // Each run of other characters becomes one underscore, and none is kept at the ends. A name
    // that would start with a digit gets one in front: 2fa gives _2FA. The é is outside A-Z and is
    // lost. If nothing is left, the kind gives the name, with SECRET for other.
    const std::vector<std::array<std::string, 3>> cases = {
        {" sudo  password ", "key", "SUDO_PASSWORD"},
        {"my - api-key!", "key", "MY_API_KEY"},
        {"2fa", "key", "_2FA"},
        {"#1 clé", "key", "_1_CL"},
        {"", "TOKEN", "TOKEN"},
        {"--", "other", "SECRET"},
    };
    for (const auto& [label, kind, name] : cases)
        EXPECT_EQ(name_from_label(label, normalise_kind(kind)), name);
}

TEST_F(SecretsTest, BadInputIsRefusedAndStoresNothing) {
    EXPECT_EQ(error_of(secrets.set("", "v")), "secret name cannot be empty");
    EXPECT_EQ(error_of(secrets.set("1A", "v")),
              "secret name `1A` invalid: must start with uppercase letter or underscore");
    EXPECT_EQ(error_of(secrets.set("Ab", "v")), "secret name `Ab` invalid: only A-Z, 0-9, underscore allowed");
    EXPECT_EQ(error_of(secrets.set("A", "")), "secret value cannot be empty");
    EXPECT_EQ(error_of(secrets.set_friendly("a", "", "once", "key")), "secret value cannot be empty");
    // The lifetime has to match in case, whereas a kind such as Key or URL may be written either
    // way.
    EXPECT_EQ(error_of(secrets.set_friendly("a", "v", "Once", "key")),
              "unknown lifetime `Once`: must be once | per_session | vault");
    EXPECT_EQ(error_of(secrets.remove("A")), "secret `A` not found");
    EXPECT_FALSE(platform::path_exists(home / "secrets.json"));
}

TEST_F(SecretsTest, BothWaysOfStoringShareOneSealedEntryThatNoListingShows) {
    must(secrets.set("API_KEY", "first"));
    // The label gives the name API_KEY, so this replaces the first value, and the listing below
    // still has one entry. Its length is 3 characters, not 6 bytes.
    EXPECT_THAT(
        json::compact(must(secrets.set_friendly("api key", "äöü", "vault", "Key"))),
        StartsWith(R"({"name":"API_KEY","lifetime":"vault","ephemeral":false,"value_len":3,"created_at":"epoch:)"));

    EXPECT_THAT(json::compact(must(secrets.list())), EndsWith(R"(","last_used_at":null,"value_len":3}])"));
    EXPECT_THAT(must(secrets.debug_dump()), AllOf(HasSubstr(R"("value": "********")"), Not(HasSubstr("äöü"))));
    EXPECT_EQ(value_of("API_KEY"), "äöü");
    EXPECT_TRUE(must(secrets.remove("API_KEY")));
    EXPECT_EQ(value_of("API_KEY"), unknown("API_KEY"));
}

TEST_F(SecretsTest, MemoryComesBeforeTheVaultAndAOnceSecretLastsOneExpansion) {
    must(secrets.set("A", "stored"));
    must(secrets.set_friendly("a", "once", "once", "key"));
    must(secrets.set_friendly("b", "session", "per_session", "key"));
    const std::string input = "<<secret:A>> <<secret:A>> <<secret:B>> <<secret:C>>";

    // Both placeholders for A get the value from memory, because a once secret is used up by a
    // whole expansion and not by its first use in it.
    EXPECT_EQ(must(secrets.expand(input)), "once once session " + unknown("C"));
    // The vault's A was hidden by the one in memory and so has not been used yet.
    EXPECT_FALSE(must(secrets.list()).at(0).last_used_at);
    EXPECT_EQ(must(secrets.expand(input)), "stored stored session " + unknown("C"));
    EXPECT_TRUE(must(secrets.list()).at(0).last_used_at);

    const auto audit = must(platform::read_file(home / "secrets.audit.log"));
    const auto line = [](const char* name) { return AllOf(StartsWith("epoch:"), EndsWith(name)); };
    // Two lines for each of the two expansions: a name is logged once however often it occurs, and
    // the unknown C is not logged.
    EXPECT_THAT(split_lines(audit), ElementsAre(line(" A"), line(" B"), line(" A"), line(" B")));
}

TEST_F(SecretsTest, OnlyWholePlaceholdersOfTheInputAreExpanded) {
    must(secrets.set("A", "<<secret:B>>"));
    must(secrets.set("B", "b"));
    // The input is read once, so a placeholder inside a value stays text. One that isn't closed
    // stays as it is, and a closed one with a lowercase or empty name is looked up and found
    // unknown.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"<<secret:A>>", "<<secret:B>>"},
        {"x<<secret:B>><<secret:B>>>", "xbb>"},
        {"<<secret:B> <<secret:B>> <<secret:B", "<<secret:B> b <<secret:B"},
        {"<<secret:b>><<secret:>>", unknown("b") + unknown("")},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(must(secrets.expand(input)), output);
}

TEST_F(SecretsTest, AFailedExpansionDoesNotUseUpAOnceSecret) {
    must(secrets.set("STORED", "value"));
    must(secrets.set_friendly("code", "123", "once", "token"));
    keyring.locked = true;
    // CODE could be answered from memory, but STORED needs the key from the keyring, and one
    // failure fails the whole text.
    EXPECT_THAT(error_of(secrets.expand("<<secret:CODE>><<secret:STORED>>")), HasSubstr("keychain unavailable"));
    // Works with the keyring still locked, since this text needs nothing from the vault.
    EXPECT_EQ(value_of("CODE"), "123");
}

TEST_F(SecretsTest, EphemeralsAreClearedByLifetimeAndNeverTouchTheDisk) {
    must(secrets.set_friendly("a", "1", "once", "URL"));
    must(secrets.set_friendly("b", "2", "per_session", "key"));
    // The folder is empty altogether, so neither a vault file nor an audit log was made.
    EXPECT_TRUE(must(platform::list_folder(home.path())).empty());

    // Takes away B alone; the once secret A stays until everything is cleared.
    EXPECT_EQ(secrets.clear_session_ephemerals(), 1);
    EXPECT_THAT(
        json::compact(secrets.list_ephemerals()),
        StartsWith(R"([{"name":"A","lifetime":"once","ephemeral":true,"kind":"url","value_len":1,"created_at")"));
    EXPECT_EQ(secrets.clear_all_ephemerals(), 1);
    EXPECT_TRUE(secrets.list_ephemerals().empty());
}

}  // namespace
}  // namespace tw::secrets
