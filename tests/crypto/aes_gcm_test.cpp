/*
 * Checks authenticated encryption against one known result, then shows that a sealed text opens
 * with its own key, nonce and context and is refused when the ciphertext, context or key differs.
 */
#include "crypto/aes_gcm.h"

#include "base/encoding.h"
#include "crypto/random.h"
#include "support/results.h"

namespace tw::crypto {
namespace {

using test::must;

TEST(AesGcm, MatchesThePublishedVector) {
    // Sixteen bytes of plaintext seal to 32 bytes, the ciphertext followed by a 16-byte tag, hence
    // 64 hex digits.
    const auto sealed = aes_gcm_seal(std::string(32, '\0'), std::string(12, '\0'), std::string(16, '\0'));
    EXPECT_EQ(hex_encode(must(sealed)), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
}

TEST(AesGcm, OpensOnlyWhatWasSealedExactly) {
    const auto key = random_bytes(kAesKeySize);
    const auto nonce = random_bytes(kAesNonceSize);
    const auto sealed = must(aes_gcm_seal(key, nonce, "secret", "context"));
    EXPECT_EQ(must(aes_gcm_open(key, nonce, sealed, "context")), "secret");

    auto altered = sealed;
    altered[0] ^= 1;
    EXPECT_FALSE(aes_gcm_open(key, nonce, altered, "context"));
    EXPECT_FALSE(aes_gcm_open(key, nonce, sealed, "other"));
    EXPECT_FALSE(aes_gcm_open(random_bytes(kAesKeySize), nonce, sealed, "context"));
    // Fifteen bytes are fewer than the tag alone, so the length has to be checked before a tag is
    // split off.
    EXPECT_FALSE(aes_gcm_open(key, nonce, sealed.substr(0, 15), "context"));
    EXPECT_FALSE(aes_gcm_open("short", nonce, sealed, "context"));
}

}  // namespace
}  // namespace tw::crypto
