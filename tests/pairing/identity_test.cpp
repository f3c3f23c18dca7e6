/*
 * Tests how the identity file is created, read, brought up to date and refused. `file_text` builds
 * both the files to read and the text expected afterwards, so its field order and indentation are
 * part of what is checked.
 */
#include "pairing/identity.h"

#include "base/encoding.h"
#include "crypto/key_agreement.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::pairing {
namespace {

using platform::read_file;
using test::error_of;
using test::must;
using testing::StartsWith;

constexpr std::string_view kId = "01234567-89ab-4def-8123-456789abcdef";
// 43 characters and one "=" make 44, the base64 length of the 32 bytes that a key must have.
const std::string kZeroKey = std::string(43, 'A') + "=";

// `secret` goes in as raw JSON, with its own quotes or brackets, because older files hold an array
// of numbers where newer ones hold a base64 string.
std::string file_text(std::string_view id,
                      std::string_view key,
                      std::string_view secret,
                      std::string_view fingerprint,
                      std::uint64_t created = 7) {
    return fmt::format(R"({{
  "instance_id": "{}",
  "desktop_pubkey_b64": "{}",
  "desktop_secret_key": {},
  "fingerprint": "{}",
  "created_at_unix": {}
}})",
                       id,
                       key,
                       secret,
                       fingerprint,
                       created);
}

TEST(Identity, IsCreatedOnlyWhenAskedAndReadsBack) {
    const test::TempHome home;
    const auto file = identity_file_in(home.path());
    // A missing file is an empty result, not an error, and looking for it does not create it.
    EXPECT_FALSE(must(load_identity(file)));
    EXPECT_FALSE(platform::path_exists(file));

    const auto made = must(create_identity(file));
    // This is a view into `made`, which therefore has to live until the last comparison.
    const auto secret = made.desktop_secret_key.view();
    const auto key = crypto::x25519_public_key(secret);
    EXPECT_EQ(must(read_file(file)),
              file_text(made.instance_id.text(),
                        base64_encode(key),
                        '"' + base64_encode(secret) + '"',
                        key_fingerprint(key),
                        made.created_at_unix));
    EXPECT_EQ(must(load_identity(file)).value().desktop_secret_key.view(), secret);
}

TEST(Identity, OlderFilesAreBroughtUpToDate) {
    const test::TempHome home;
    // Two older forms of the id: "inst_" with 16 hex digits, and a UUID in capitals without
    // hyphens. The secret [1, 2, 255] is the bytes 01 02 FF, which are "AQL/" in base64.
    for (const auto& older : {file_text("inst_0123456789ABCDEF", kZeroKey, "[1, 2, 255]", "short"),
                              file_text("0123456789AB4DEF8123456789ABCDEF", kZeroKey, R"("AQL/")", "")}) {
        const auto file = home.write("identity.json", older);
        EXPECT_EQ(must(load_identity(file)).value().instance_id.text(), kId);
        // Loading also writes the file anew, with the fingerprint worked out from the key whatever
        // the file said. The creation time stays 7.
        EXPECT_EQ(must(read_file(file)), file_text(kId, kZeroKey, R"("AQL/")", "66687a-adf862-bd776c"));
    }
}

TEST(Identity, AFileThatCannotBeUsedIsAnErrorAndStays) {
    const test::TempHome home;
    // An old "inst_" id can be converted only with a key of 32 bytes, and "AAAA" decodes to 3. An
    // "inst_" id with too few digits is refused as well.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "EOF while parsing"},
        {R"({"instance_id":"01234567-89ab-4def-8123-456789abcdef"})", "missing field `desktop_pubkey_b64`"},
        {file_text(kId, "!", R"("")", ""), "desktop_pubkey_b64 not base64: "},
        {file_text("inst_0123456789abcdef", "AAAA", "[]", ""), "legacy desktop_pubkey must be 32 bytes, got 3"},
        {file_text("inst_0123", kZeroKey, "[]", ""), "instance_id 'inst_0123' is neither a UUID nor a v0.0.3"},
    };
    for (const auto& [text, error] : cases) {
        const auto file = home.write("identity.json", text);
        EXPECT_THAT(error_of(load_identity(file)), StartsWith(error));
        EXPECT_EQ(must(read_file(file)), text);
    }
    // The home is a folder, so the path exists but cannot be read as a file. Taken for missing, it
    // could lead to a new identity.
    EXPECT_FALSE(load_identity(home.path())) << "unreadable is not the same as missing";
}

}  // namespace
}  // namespace tw::pairing
