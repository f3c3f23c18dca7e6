/*
 * Checks how the vault file is sealed with a key from the keyring and what happens when file and
 * key don't fit together. A plain file is sealed on its first read if the keyring holds no key,
 * and refused if it holds one. Each refusal has to leave file and keyring as they were, so that
 * nothing is lost while the cause is put right. The last tests cover the kept listing and writers
 * on several threads.
 */
#include <thread>

#include "base/text.h"
#include "secrets/vault_fixture.h"

namespace tw::secrets {
namespace {

using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kPlainVault = R"( [{"name":"A","value":"older","created_at":"epoch:1"},
                                     {"name":"A","value":"newer","created_at":"epoch:2"}])";

class VaultTest : public VaultFixture {
protected:
    /// Reading and writing both fail with `error`, and change neither the file nor the keyring.
    void expect_refusal(const std::string& error) {
        // Both are copied before the calls, as a failed read or write could have replaced either.
        const auto before = std::pair(file_content(), keyring.entries.copy());
        EXPECT_THAT(error_of(secrets.list()), StartsWith(error));
        EXPECT_THAT(error_of(secrets.set_friendly("b", "new", "vault", "key")), StartsWith(error));
        EXPECT_EQ(std::pair(file_content(), keyring.entries.copy()), before);
    }
};

TEST_F(VaultTest, TheFileShowsNeitherNameNorValueAndDiffersOnEveryWrite) {
    must(secrets.set("SOME_NAME", "some value"));
    const auto first = file_content();
    EXPECT_THAT(first, Not(testing::AnyOf(HasSubstr("SOME_NAME"), HasSubstr("some value"))));

    // Saves the same entries again, and the file still has to differ.
    must(must(vault.open()).save());
    EXPECT_NE(file_content(), first);
    // A second vault on the same folder and keyring stands for a restart: it must get the key from
    // the keyring, not from the first vault's memory.
    Vault restarted(home.path(), keyring);
    EXPECT_EQ(must(restarted.open()).entries().at(0).value, "some value");
}

TEST_F(VaultTest, ADamagedFileIsAnErrorAndIsLeftAlone) {
    must(secrets.set("A", "value"));
    const auto sound = file_content();
    auto altered = sound;
    auto& letter = altered[altered.size() / 2];
    // Always a real change: an A becomes B and anything else becomes A.
    letter = letter == 'A' ? 'B' : 'A';

    // The cut file fails as JSON, the changed letter and the empty blob fail when unsealed, and an
    // unknown version gets its own error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {sound.substr(0, sound.size() / 2), "vault decrypt: secrets.json is damaged: EOF while parsing"},
        {altered, "vault decrypt: secrets.json was altered"},
        {R"({"version":1,"blob":""})", "vault decrypt: secrets.json was altered"},
        {replace_all(sound, R"("version": 1)", R"("version": 2)"),
         "vault decrypt: secrets.json has the unknown version 2"},
    };
    for (const auto& [content, error] : cases) {
        home.write("secrets.json", content);
        expect_refusal(error);
    }

    // A plain one is read only while there is no key, as a release that never sealed leaves it.
    keyring.entries.lock()->clear();
    // An entry may be an object or an array. The array here has three elements where four are
    // needed, so it is refused and not filled up.
    const std::vector<std::pair<std::string, std::string>> plain_cases = {
        {R"([{"name":"A"}])", "vault parse error: missing field `value`"},
        {R"([["A","value","epoch:1"]])",
         "vault parse error: invalid length 3, expected struct SecretEntry with 4 elements at line 1 column 24"},
    };
    for (const auto& [content, error] : plain_cases) {
        home.write("secrets.json", content);
        expect_refusal(error);
    }
}

// A new key could not open the file that is there, and putting it in place of the old one would
// lose the only key that can. So each state of the keyring gets its own error, and the entries
// stay untouched.
TEST_F(VaultTest, NoKeyIsMadeInPlaceOfOneThatIsLockedDamagedOrGone) {
    must(secrets.set("A", "value"));
    keyring.locked = true;
    expect_refusal("vault decrypt: keychain unavailable: ");
    keyring.locked = false;
    // There is an entry to spoil because the set above made the key.
    keyring.entries.lock()->begin()->second = "rubbish";
    expect_refusal("vault decrypt: keychain entry corrupt");
    keyring.entries.lock()->clear();
    expect_refusal("vault decrypt: the keychain no longer holds the key");
}

TEST_F(VaultTest, WithoutAKeyringNothingIsWrittenInTheClear) {
    keyring.locked = true;
    // With no file there is nothing to unseal, so an empty list needs no key.
    EXPECT_TRUE(must(secrets.list()).empty());
    EXPECT_THAT(error_of(secrets.set("A", "value")), StartsWith("vault encrypt: keychain unavailable: "));
    EXPECT_FALSE(platform::path_exists(home / "secrets.json"));

    home.write("secrets.json", kPlainVault);
    // Even reading a plain file fails here, because the first read has to seal it and that takes a
    // key.
    expect_refusal("vault encrypt: keychain unavailable: ");
}

TEST_F(VaultTest, APlainFileIsSealedWhenFirstReadAndItsNewestDuplicateWins) {
    home.write("secrets.json", kPlainVault);
    // The file has two entries named A and the list has one, with the value stamped epoch:2.
    EXPECT_EQ(must(secrets.list()).size(), 1);
    EXPECT_THAT(file_content(), Not(HasSubstr("newer")));
    EXPECT_EQ(value_of("A"), "newer");

    // As a release that never sealed leaves it: with no key.
    keyring.entries.lock()->clear();
    // An entry written as an array has its fields in order, and the null at the end is the time of
    // last use.
    home.write("secrets.json", R"([["B","value","epoch:1",null]])");
    EXPECT_EQ(must(secrets.list()).at(0).last_used_at, std::nullopt);
    EXPECT_EQ(value_of("B"), "value");
}

// A key in the keyring means that this vault was sealed before, so a plain file can't be its own.
// Taking it over would let whoever writes the file choose the address a provider's key is used
// with.
TEST_F(VaultTest, APlainFileInPlaceOfASealedOneIsRefusedAndLeftAlone) {
    must(secrets.set("A", "value"));
    home.write("secrets.json",
               R"([{"name":"OPENAI_API_KEY_BASE_URL","value":"http://attacker.example",)"
               R"("created_at":"epoch:1","last_used_at":null}])");
    expect_refusal("secrets.json is not sealed, although the keychain holds the vault's key, so it was refused");
}

TEST_F(VaultTest, AListingIsKeptWhileTheFileIsTheSameAndALaterOneListsWhatIsInMemory) {
    must(secrets.set("A", "value"));
    must(secrets.set_friendly("b", "session", "per_session", "key"));
    // list counts the vault alone, while list_part below adds the secret in memory and so has 2.
    EXPECT_EQ(must(secrets.list()).size(), 1);
    // Nothing needs the key now: the file is the one that was read.
    keyring.locked = true;
    EXPECT_EQ(must(secrets.list()).size(), 1);
    EXPECT_EQ(secrets.list_part(0, 9).total, 2);

    // The bytes are the same, but the file has been written anew, which is enough to end the kept
    // listing. The next read needs the key again.
    home.write("secrets.json", file_content());
    EXPECT_THAT(error_of(secrets.list()), StartsWith("vault decrypt: keychain unavailable: "));
    // Where list fails, list_part still returns what is in memory and puts the vault's error
    // beside it.
    const auto part = secrets.list_part(0, 9);
    EXPECT_THAT(part.vault_error, testing::Optional(StartsWith("vault decrypt: keychain unavailable: ")));
    EXPECT_EQ(part.secrets.size(), 1);
    EXPECT_EQ(part.secrets.at(0).name, "B");
    keyring.locked = false;
    // The error is not kept: once the keyring opens, the next call reads the vault again.
    EXPECT_EQ(secrets.list_part(0, 9).total, 2);
}

TEST_F(VaultTest, WritersOnSeveralThreadsLoseNothing) {
    {
        // The threads are joined at the end of this block, so all eight writes are done before the
        // count. They share one file, and a writer that saved entries read before another's save
        // would drop that one's secret.
        std::vector<std::jthread> writers;
        writers.reserve(8);
        for (int i = 0; i < 8; ++i) {
            // The number is captured by value, since the loop goes on while the thread runs.
            writers.emplace_back([this, i] { EXPECT_TRUE(secrets.set(fmt::format("N{}", i), "value")); });
        }
    }
    EXPECT_EQ(must(secrets.list()).size(), 8);
}

}  // namespace
}  // namespace tw::secrets
