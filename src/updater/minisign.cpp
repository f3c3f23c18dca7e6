/*
 * Checks a download against a minisign signature and hands back the signature's comment. The key
 * and the signature each arrive as base64 of a whole file, whose second line is base64 again, so
 * both are decoded twice. The comment is returned only after the content and then the comment
 * itself have been verified with the same key.
 */
#include "updater/minisign.h"

#include <optional>

#include "base/encoding.h"
#include "base/text.h"
#include "crypto/ed25519.h"
#include "crypto/hash.h"

namespace tw::updater {
namespace {

// "Ed" signs the content itself, "ED" its BLAKE2b-512 digest; the two differ only in case, so they
// must be compared exactly.
constexpr std::string_view kOverContent = "Ed";
constexpr std::string_view kOverDigest = "ED";
constexpr std::string_view kTrustedComment = "trusted comment: ";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

/// The second line of a key file or a signature file.
struct Tagged {
    std::string algorithm;
    std::string key_id;
    std::string bytes;
};

struct Signature {
    Tagged of_content;
    std::string comment;
    // Signs the bytes of `of_content` followed by `comment`.
    std::string of_comment;
};

std::optional<Tagged> parse_tagged(std::string_view line, std::size_t size) {
    constexpr std::size_t kAlgorithmSize = 2;
    constexpr std::size_t kKeyIdSize = 8;
    const auto bytes = base64_decode(line);
    // The exact length makes the cuts below valid: 2 + 8 + 32 = 42 bytes for a key, 2 + 8 + 64 =
    // 74 for a signature.
    if (!bytes || bytes->size() != kAlgorithmSize + kKeyIdSize + size) return std::nullopt;
    Tagged tagged{bytes->substr(0, kAlgorithmSize),
                  bytes->substr(kAlgorithmSize, kKeyIdSize),
                  bytes->substr(kAlgorithmSize + kKeyIdSize)};
    if (tagged.algorithm != kOverContent && tagged.algorithm != kOverDigest) return std::nullopt;
    return tagged;
}

std::optional<Tagged> parse_public_key(std::string_view encoded) {
    const auto file = base64_decode(trim(encoded)).value_or("");
    const auto lines = split_lines(file);
    return lines.size() == 2 ? parse_tagged(lines[1], kKeySize) : std::nullopt;
}

std::optional<Signature> parse_signature(std::string_view encoded) {
    const auto file = base64_decode(trim(encoded)).value_or("");
    const auto lines = split_lines(file);
    // The count is checked first, since the lines are then read by index. The first line is
    // ignored, as no signature covers it.
    if (lines.size() != 4 || !lines[2].starts_with(kTrustedComment)) return std::nullopt;
    auto of_content = parse_tagged(lines[1], kSignatureSize);
    auto of_comment = base64_decode(lines[3]);
    if (!of_content || !of_comment) return std::nullopt;
    return Signature{
        std::move(*of_content), std::string(lines[2].substr(kTrustedComment.size())), std::move(*of_comment)};
}

// The signature's algorithm decides, not the key's, so one key checks both kinds.
bool signs_content(const Tagged& key, const Tagged& signature, std::string_view content) {
    if (signature.algorithm == kOverContent) return crypto::ed25519_verify(key.bytes, content, signature.bytes);
    return crypto::ed25519_verify(key.bytes, crypto::blake2b512(content), signature.bytes);
}

}  // namespace

Result<std::string> verify_minisign(std::string_view public_key, std::string_view signature, std::string_view content) {
    const auto key = parse_public_key(public_key);
    if (!key) return fail("this build has no valid key for checking a signature");
    auto parsed = parse_signature(signature);
    if (!parsed) return fail("the signature is missing or not in the minisign format");

    // The id is only a label and proves nothing; comparing it first gives a clearer error than a
    // failed verification would.
    if (parsed->of_content.key_id != key->key_id) return fail("the signature was made with another key");
    if (!signs_content(*key, parsed->of_content, content)) return fail("the signature does not match the download");
    // Because the signature's bytes are signed along with the comment, a comment taken from
    // another signature of the same key does not pass.
    if (!crypto::ed25519_verify(key->bytes, parsed->of_content.bytes + parsed->comment, parsed->of_comment)) {
        return fail("the signature does not match its comment");
    }
    return std::move(parsed->comment);
}

}  // namespace tw::updater
