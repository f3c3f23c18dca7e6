/*
 * Opens a vault over arbitrary file content, first as the stored file itself and then as the
 * plaintext inside a properly sealed file. Either way the keyring's key must survive, a second
 * opening must give the same result as the first, and a file that cannot be read must stay as it
 * was.
 */
#include "secrets/vault.h"

#include <set>

#include "base/encoding.h"
#include "base/product.h"
#include "fuzz/fuzz.h"
#include "support/memory_credentials.h"
#include "support/temp_home.h"

namespace tw::fuzz {
namespace {

const auto kKey = base64_encode(std::string(32, 'k'));

/// The entries as JSON.
Result<std::string> read_entries(secrets::Vault& vault) {
    TW_TRY(const auto contents, vault.open());
    std::set<std::string> names;
    for (const auto& entry : contents.entries()) {
        // Insertion fails on a name already seen, so this demands that no two entries share a
        // name.
        REQUIRE(names.insert(entry.name).second);
    }
    return json::compact(contents.entries());
}

void check_file(const test::TempHome& home, std::string_view stored) {
    const platform::CredentialName key_entry{std::string(product::kIdentifier), "vault-key"};
    test::MemoryCredentials keyring;
    REQUIRE(keyring.write(key_entry, kKey));
    const auto file = home.write("secrets.json", stored);
    secrets::Vault vault(home.path(), keyring);

    // Opening may rewrite the file, so the entries are read before the file is looked at again.
    const auto entries = read_entries(vault);
    const auto afterwards = platform::read_file(file).value();
    REQUIRE(keyring.read(key_entry) == kKey);
    REQUIRE(read_entries(vault) == entries);
    // A failed opening must not cost the user the file: its bytes have to be exactly those stored.
    if (!entries) REQUIRE(afterwards == stored);

    // What could be read is sealed by now, and stays shut without the key.
    keyring.locked = true;
    if (entries && !stored.empty()) REQUIRE(!vault.open());
}

}  // namespace

void check(std::string_view input) {
    static const test::TempHome home;
    check_file(home, input);

    // No fuzzer gets past the seal by itself.
    const auto blob = crypto::SealingKey::from_text(kKey)->seal(input).value();
    // The blob is sealed with the key that check_file puts in the keyring, so it opens and the
    // input reaches the code behind the decryption.
    check_file(home, fmt::format(R"({{"version":1,"blob":"{}"}})", blob));
}

}  // namespace tw::fuzz
